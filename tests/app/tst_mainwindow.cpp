/*
 * Drives the converter's main window through real key presses, mouse clicks and events, then reads
 * back its text areas, counters, clipboard, focus and painted pixels. Each test, and each row of a
 * data-driven test, gets a fresh window and a fresh set of fake dialogs from init(), and cleanup()
 * closes the window and fails the test if an error box is left unaccounted for. A test that
 * provokes an error must therefore check and clear the recorded list itself. Widgets are reached
 * through the window's accessors or by object name, so those names are part of what the tests
 * depend on.
 */
#include "ByteMemo.h"
#include "Bytes.h"
#include "FakeDialogs.h"
#include "HotLink.h"
#include "MainWindow.h"
#include "WindowTest.h"
#include "ZeroneApplication.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The key goes straight to the given widget, whether or not it has the focus, so tests that care
// about focus set it first. Key_Return is the main Enter key, not the one on the keypad.
void pressEnter(QWidget *target)
{
    QTest::keyClick(target, Qt::Key_Return);
}

// The processor time this process has used, in milliseconds.
double processorMs()
{
#ifdef Q_OS_WIN
    // GetProcessTimes fills all four values, though only the kernel and user times are used.
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto ms = [](const FILETIME &t) {
        // A FILETIME counts units of 100 nanoseconds in two 32-bit halves. The high half is
        // widened before the shift, which would otherwise overflow 32 bits, and 10,000 units make
        // a millisecond: a low half of 50,000 with a high half of 0 gives 5 ms.
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10'000.0;
    };
    return ms(kernel) + ms(user);
#else
    // The conversion to double comes first, so fractions of a millisecond survive: with 1,000,000
    // ticks a second, 2,500 ticks give 2.5 ms.
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
#endif
}

} // namespace

// Qt Test runs the private slots as test functions, pairs each with the slot of the same name
// ending in _data, and calls init() and cleanup() around every row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        // A failed check here keeps the test function itself from running, so the tests use the
        // window without checking for null.
        QVERIFY(openWindow(w));
    }
    void cleanup()
    {
        // The errors are copied before closeWindow() is handed the dialogs, so the check below
        // does not depend on what becomes of them there.
        const QStringList errors = dialogs->errors;
        QVERIFY(closeWindow(w, dialogs));
        // The recorded messages become the failure text, one to a line, so an unexpected error box
        // can be read in the test log.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

    void startUpState()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Zerone 0.1"));
        QCOMPARE(w->kindList()->currentIndex(), 0);
        QCOMPARE(w->kindList()->currentText(), QStringLiteral("Text"));
        // The start-up text is 27 characters followed by CR and LF, which makes 29 bytes: the
        // counter counts the line break as two.
        QCOMPARE(w->inputCount()->text(), QStringLiteral("29"));
        QCOMPARE(w->outputCount()->text(), QStringLiteral("0"));
        QCOMPARE(w->outputArea()->byteCount(), 0u);
        QCOMPARE(show(w->inputArea()->text()), show("(put your text/binary here)\r\n"));
        // tabOrder() relies on this starting point, as it presses its first Tab from wherever the
        // focus is.
        QCOMPARE(QApplication::focusWidget(), w->kindList());
        QCOMPARE(w->currentLanguage(), QStringLiteral("English"));
        QVERIFY(w->convertButton()->font().bold());
        QVERIFY(w->outputArea()->font().bold());
        QVERIFY(!w->inputArea()->font().bold());
        QVERIFY(QFontInfo(w->inputArea()->font()).fixedPitch()); // the cells line up
        QVERIFY(QFontInfo(w->outputArea()->font()).fixedPitch());
        QVERIFY(w->outputArea()->wordWrap());
        QVERIFY(!w->inputArea()->wordWrap());
        QCOMPARE(w->size(), QSize(548, 318));
    }

    // Comparing whole lists checks the order and the number of components as well as their names,
    // so an added, dropped or moved component fails here. Other tests look widgets up by some of
    // these names.
    void componentsInDefinitionOrder()
    {
        QStringList names;
        for (QObject *c : w->components())
            names << c->objectName();
        const QStringList expected = {"Label5",    "JvHotLink1", "Label6",  "GroupBox1", "Label1",  "lblnI",
                                      "Label3",    "memInput",   "cbInput", "Button3",   "Button4", "Button1",
                                      "GroupBox2", "Label2",     "Label4",  "memOutput", "Button5", "Button7",
                                      "BitBtn1",   "cbLang",     "XPMenu1", "savedlg",   "ffile"};
        QCOMPARE(names, expected);
    }

    void tabOrder()
    {
        const QList<QWidget *> expected = {
            w->kindList(),   w->pasteButton(), w->inputArea(),  w->clearButton(), w->convertButton(),
            w->outputArea(), w->copyButton(),  w->saveButton(), w->closeButton(), w->languageList()};
        // Ten widgets need nine Tab presses. Each press goes to the widget that has the focus, so
        // both text areas must pass Tab on instead of typing it. The step from the last widget
        // back to the first is not covered.
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    void convert_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<ByteString>("input");
        QTest::addColumn<ByteString>("output");
        // Each byte becomes eight digits, highest bit first: A is 65, or 01000001. In the next row
        // CR (13) and LF (10) become 00001101 and 00001010 between the two letters.
        QTest::newRow("text A") << 0 << ByteString("A") << ByteString("01000001");
        QTest::newRow("text with line break")
            << 0 << ByteString("A\r\nB") << ByteString("01000001000011010000101001000010");
        QTest::newRow("start-up text gives 232 digits")
            << 0 << ByteString("(put your text/binary here)\r\n")
            << ByteString("0010100001110000011101010111010000100000011110010110111101110101011100100010000001"
                          "1101000110010101111000011101000010111101100010011010010110111001100001011100100111"
                          "10010010000001101000011001010111001001100101001010010000110100001010");
        // The space between the two groups is skipped, and 01001000 and 01101001 are 72 and 105,
        // the codes of H and i.
        QTest::newRow("binary Hi") << 1 << ByteString("01001000 01101001") << ByteString("Hi");
        QTest::newRow("binary CR LF") << 1 << ByteString("0000110100001010") << ByteString("\r\n");
        // Index -1 leaves the combo box with nothing selected. Only index 0 encodes in these rows;
        // both 1 and -1 decode.
        QTest::newRow("no kind decodes") << -1 << ByteString("0100100001101001") << ByteString("Hi");
        // Seven digits do not fill a byte, and the result is nothing at all rather than a partial
        // one.
        QTest::newRow("bad length empties the output") << 1 << ByteString("0100100") << ByteString();
        // The same 16 digits decode to Hi without the line break. A space between groups is
        // accepted, but CR LF at the end is not.
        QTest::newRow("trailing line break empties the output")
            << 1 << ByteString("0100100001101001\r\n") << ByteString();
    }
    void convert()
    {
        QFETCH(int, kind);
        QFETCH(ByteString, input);
        QFETCH(ByteString, output);
        // Text left over from before makes an output that was really emptied differ from one that
        // was not touched.
        w->outputArea()->setText("previous output");
        w->inputArea()->setText(input);
        w->kindList()->setCurrentIndex(kind);
        for (int round = 0; round < 2; ++round) { // the second Convert writes into the first one's result
            std::vector<std::size_t> sizesSeen;   // the output area is emptied first, then filled
            const auto watch = connect(w->outputArea(), &ByteMemo::changed,
                                       [&] { sizesSeen.push_back(w->outputArea()->byteCount()); });
            // The click runs the conversion and its change signals to the end before it returns,
            // so the checks can follow without a wait.
            QTest::mouseClick(w->convertButton(), Qt::LeftButton);
            // The lambda holds a reference to this round's sizesSeen, so it must be disconnected
            // before the vector goes away. Doing it ahead of the checks covers a failing one too,
            // since that returns at once.
            disconnect(watch);
            // Exactly two changes are expected. The row for A gives 0 and then 8 in both rounds; a
            // row with empty output gives 0 twice.
            QCOMPARE(sizesSeen, (std::vector<std::size_t>{0, output.size()}));
            QCOMPARE(show(w->outputArea()->text()), show(output));
            QCOMPARE(w->outputCount()->text(), QString::number(output.size()));
        }
    }

    // Encoded digits are drawn, counted and copied from the input's bytes, not stored: what shows is what
    // the same digits stored show, and editing the input afterwards leaves them as they were.
    void encodedDigitsShowAsStoredOnes()
    {
        // The escape ends after E9 because z is no hexadecimal digit. The input is 5,000 + 2 =
        // 5,002 bytes, so the output must count 5,002 × 8 = 40,016 digits. The two last bytes
        // differ from the rest to make the end recognisable.
        w->inputArea()->setText(ByteString(5000, 'A') + "\xE9z");
        w->kindList()->setCurrentIndex(0);
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QVERIFY(w->outputArea()->isUnstored());
        QCOMPARE(w->outputCount()->text(), QStringLiteral("40016"));
        // Scrolled to the end, the picture includes the digits of the two odd bytes, not just the
        // repeated A.
        w->outputArea()->verticalScrollBar()->setValue(w->outputArea()->verticalScrollBar()->maximum());
        const QImage unstored = w->outputArea()->grab().toImage();

        // The B goes in at the very start, so digits that still followed the input would all move
        // by eight places and the picture and the text below would no longer match.
        QTest::keyClick(w->inputArea(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(w->inputArea(), "B"); // the input goes on with a copy of its own
        QVERIFY(w->outputArea()->isUnstored());
        // Asking for the text turns the drawn digits into stored ones, so the picture and the
        // isUnstored() check must come before this call.
        const ByteString digits = w->outputArea()->text(); // stores them
        QVERIFY(!w->outputArea()->isUnstored());
        // The last 24 digits are the last three input bytes: 01000001 for A, 11101001 for E9 and
        // 01111010 for z.
        QCOMPARE(show(digits.substr(digits.size() - 24)), show("010000011110100101111010"));
        QCOMPARE(digits.size(), 40016u);
        w->outputArea()->setText(digits);
        // The scroll position is set again after setText(), so that both pictures show the same
        // part of the text.
        w->outputArea()->verticalScrollBar()->setValue(w->outputArea()->verticalScrollBar()->maximum());
        QCOMPARE(w->outputArea()->grab().toImage(), unstored);
    }

    void countersFollowEveryChange()
    {
        QTest::mouseClick(w->clearButton(), Qt::LeftButton); // Clear
        QCOMPARE(w->inputCount()->text(), QStringLiteral("0"));
        w->inputArea()->setFocus();
        QTest::keyClicks(w->inputArea(), "ab");
        pressEnter(w->inputArea());
        QTest::keyClicks(w->inputArea(), "c");
        // Two letters, a line break of two bytes and one more letter make 5.
        QCOMPARE(w->inputCount()->text(), QStringLiteral("5"));
        QCOMPARE(w->outputCount()->text(),
                 QStringLiteral("0")); // Enter in the input area is a line break, not Convert

        w->outputArea()->setFocus();
        QTest::keyClicks(w->outputArea(), "xyz");
        QCOMPARE(w->outputCount()->text(), QStringLiteral("3"));
    }

    void enterKey_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("converts");
        QTest::newRow("Kind selector converts") << "cbInput" << true;
        QTest::newRow("output area converts") << "memOutput" << true;
        QTest::newRow("language chooser converts") << "cbLang" << true;
        QTest::newRow("Convert button converts") << "Button1" << true;
        QTest::newRow("Clear button clears instead") << "Button4" << false;
        QTest::newRow("input area takes a line break") << "memInput" << false;
    }
    // The Kind list is still at its first entry, so a conversion of A gives 01000001. Where Enter
    // does something else, the output must stay empty as it was at the start.
    void enterKey()
    {
        QFETCH(QString, focus);
        QFETCH(bool, converts);
        auto *target = w->findChild<QWidget *>(focus);
        QVERIFY(target);
        w->inputArea()->setText("A");
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        pressEnter(target);
        QCOMPARE(show(w->outputArea()->text()), show(converts ? "01000001" : ""));
        if (focus == "Button4")
            QCOMPARE(w->inputArea()->byteCount(), 0u);
        // The line break stands before the A because setText() is expected to leave the caret at
        // the start.
        if (focus == "memInput")
            QCOMPARE(show(w->inputArea()->text()), show("\r\nA"));
    }

    // An idle, active window paints nothing: the default button holds still where Windows' own style would
    // pulse it many times a second.
    void idleWindowPaintsNothing()
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        PaintCount painted(w->convertButton());
        w->convertButton()->update();
        QTRY_VERIFY(painted.count > 0); // the style starts its pulse at a paint in the active window
        // Counting starts afresh once the first paint has been seen, so paints caused by
        // activating the window and by update() are left out.
        painted.count = 0;
        const double before = processorMs();
        // qWait() keeps the event loop running, so timers and animations can fire; a plain sleep
        // would hold back the very repaints this test looks for.
        QTest::qWait(5000); // five seconds of nothing to do
        const double used = processorMs() - before;
        qInfo("style %s: the default button painted %d times, the program used %.0f ms of processor time "
              "in 5 s",
              qPrintable(w->style()->name()), painted.count, used);
        // One stray repaint is allowed. The processor time is only reported, as it varies with the
        // machine.
        QVERIFY2(painted.count <= 1, qPrintable(QString::number(painted.count)));
    }

    // The window's icon is read after the window's content is first painted (reading images loads Qt's
    // image readers, which start-up need not wait for); the Close button's picture is there from the start.
    void iconsAfterTheFirstPaint()
    {
        // This second window is never shown, so nothing is painted and its icon must still be
        // missing, while w has been opened and gets its icon.
        MainWindow unshown;
        QVERIFY(unshown.windowIcon().isNull());
        QVERIFY(!unshown.closeButton()->icon().isNull());
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(!w->windowIcon().isNull());
        QList<int> sizes;
        for (const QSize &size : w->windowIcon().availableSizes())
            sizes << size.width();
        QCOMPARE(sizes, (QList<int>{16, 32, 48, 64, 256}));
    }

    // The group boxes' frames are drawn in code where the style is Fusion, which draws them from an image:
    // they look as Fusion's own, within two levels in every pixel.
    void groupFramesLookAsFusionDrawsThem()
    {
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            QSKIP("the window keeps another style");
        // The widget does not take ownership of a style set on it, so the unique_ptr keeps this
        // one alive for the whole loop.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        for (QGroupBox *box : {w->inputGroup(), w->outputGroup()}) {
            const QImage ours = box->grab().toImage();
            QStyle *own = box->style();
            box->setStyle(fusion.get());
            const QImage theirs = box->grab().toImage();
            // The box gets its former style back before any check can return, as it would
            // otherwise be left pointing at the Fusion style destroyed with this function.
            box->setStyle(own);
            // The loop below reads both pictures at the same coordinates, which needs equal sizes.
            QCOMPARE(ours.size(), theirs.size());
            int worst = 0, differing = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
                    // A pixel's difference is that of its worst colour channel: (100, 100, 100)
                    // against (101, 98, 100) gives 2, which still passes. Alpha is not compared.
                    const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                            std::abs(qBlue(a) - qBlue(b))});
                    worst = std::max(worst, d);
                    differing += d > 0;
                }
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1: %2 pixels differ, by up to %3 levels")
                                                .arg(box->objectName())
                                                .arg(differing)
                                                .arg(worst)));
        }
    }

    // The whole window, its frame included, opens inside the work area of its screen, at every scale.
    void windowInsideTheWorkArea()
    {
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect area = w->screen()->availableGeometry();
        const auto text = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        qInfo("%.0f dpi (%.2f device pixels a pixel): work area %s, the window with its frame %s",
              w->screen()->logicalDotsPerInch(), w->devicePixelRatioF(), qPrintable(text(area)),
              qPrintable(text(w->frameGeometry())));
        // The window system may place the window or add its frame a little later, so the check is
        // repeated for a while. frameGeometry() includes the title bar and borders, which size()
        // leaves out.
        QTRY_VERIFY2(area.contains(w->frameGeometry()), qPrintable(text(w->frameGeometry())));
    }

    void escapeDoesNotClose()
    {
        QTest::keyClick(w->kindList(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
    }

    // Alt+C must work even where a plain C would be text or a list search; on a button the letter
    // alone is enough. The modifiers travel as int and are turned back into flags for the key
    // click.
    void altCClosesFromAnywhere_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+C in the input area") << "memInput" << int(Qt::AltModifier);
        QTest::newRow("Alt+C on the Kind selector") << "cbInput" << int(Qt::AltModifier);
        QTest::newRow("C alone on a button") << "Button3" << int(Qt::NoModifier);
    }
    void altCClosesFromAnywhere()
    {
        QFETCH(QString, focus);
        QFETCH(int, modifiers);
        auto *target = w->findChild<QWidget *>(focus);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_C, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!w->isVisible());
    }

    // The counterpart of the row where C alone closes the window from a button: in the input area
    // it is typed, and the window stays.
    void letterCInTheInputAreaIsText()
    {
        w->inputArea()->clear();
        w->inputArea()->setFocus();
        QTest::keyClick(w->inputArea(), Qt::Key_C);
        QCOMPARE(show(w->inputArea()->text()), show("c"));
        QVERIFY(w->isVisible());
    }

    void pasteButton()
    {
        w->inputArea()->setText("ab");
        w->inputArea()->setCaretPosition(1);
        QGuiApplication::clipboard()->setText(QStringLiteral("X\nY"));
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton);
        // The text lands at the caret between a and b, and its single LF becomes CR LF, which
        // makes 6 bytes. An empty clipboard then leaves all of this alone.
        QCOMPARE(show(w->inputArea()->text()), show("aX\r\nYb"));
        QCOMPARE(w->inputCount()->text(), QStringLiteral("6"));

        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton);
        QCOMPARE(show(w->inputArea()->text()), show("aX\r\nYb"));
    }

    void copyButton()
    {
        w->inputArea()->setText("Hi");
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QTest::mouseClick(w->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0100100001101001"));
        // Copy also selects the digits, all 16 of them for the two letters.
        QVERIFY(w->outputArea()->hasSelection());
        QCOMPARE(w->outputArea()->selectedText().size(), 16u);

        // With no output there is nothing to copy, and the clipboard must keep what it held
        // instead of being emptied.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        w->outputArea()->clear();
        QTest::mouseClick(w->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    }

    void hotLinkOpensItsAddress()
    {
        QList<QUrl> opened;
        HotLink::setOpener([&](const QUrl &url) { opened << url; });
        // The link must open its own address and not whatever its caption says.
        w->webLink()->setText(QStringLiteral("changed caption"));
        QTest::mouseClick(w->webLink(), Qt::LeftButton, {}, QPoint(2, 2));
        // The opener is set for the class, not for one link, and refers to the local list, so it
        // is reset before a failing check can leave this function.
        HotLink::setOpener({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].isValid());
        QVERIFY(opened[0].scheme().startsWith(QLatin1String("http")));
        QCOMPARE(w->webLink()->cursor().shape(), Qt::PointingHandCursor);

        // What is drawn: blue ink under the pointer, none once it leaves.
        const auto blueInk = [&] {
            const QImage shot = w->webLink()->grab().toImage();
            int blue = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Adds one for each strongly blue pixel: (0, 0, 255) counts, while a softened
                    // edge such as (128, 128, 255) does not. The check below therefore asks for
                    // more than 10 and not an exact number.
                    blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
                }
            return blue;
        };
        QCOMPARE(blueInk(), 0);
        // Sending the enter and leave events directly makes the test independent of where the real
        // pointer is. The three points are the local, window and global positions.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w->webLink(), &enter);
        QVERIFY(w->webLink()->font().underline());
        QVERIFY2(blueInk() > 10, "the link is not drawn blue under the pointer");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w->webLink(), &leave);
        QVERIFY(!w->webLink()->font().underline());
        QCOMPARE(blueInk(), 0);
    }

    // Going by the rows, a full stop is added when the last character's code is above that of the
    // full stop, 46. The slash (47), the digit 5 (53) and é (233) get one; the exclamation mark
    // (33), the comma (44) and the full stop itself do not, and an empty message stays empty.
    void errorText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a full stop") << "Cannot open file x"
                                                 << "Cannot open file x.";
        QTest::newRow("full stop stays single") << "Done."
                                                << "Done.";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("comma is below the full stop") << "a,"
                                                      << "a,";
        QTest::newRow("exclamation mark is below") << "Stop!"
                                                   << "Stop!";
        QTest::newRow("slash is above") << "C:/"
                                        << "C:/.";
        QTest::newRow("digit is above") << "error 5"
                                        << "error 5.";
        QTest::newRow("non-ASCII letter is above")
            << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9.");
    }
    void errorText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ZeroneApplication::errorText(message), shown);
    }

    void escapedFailureShowsErrorBoxAndGoesOn()
    {
        // A handler that fails while the application delivers an event to it.
        struct Failing : QObject
        {
            bool event(QEvent *e) override
            {
                // Only the User event fails; other events the object receives are handled as
                // usual.
                if (e->type() == QEvent::User)
                    throw std::runtime_error("Something failed");
                return QObject::event(e);
            }
        } failing;
        QEvent event(QEvent::User);
        // The exception must be caught during delivery, and sendEvent() then reports the event as
        // not handled. The message shown has the full stop that errorText() adds.
        QVERIFY(!QApplication::sendEvent(&failing, &event));
        QCOMPARE(dialogs->errors, QStringList{QStringLiteral("Something failed.")});
        // Without this, cleanup() would count the expected error as a failure.
        dialogs->errors.clear();
        QTest::mouseClick(w->convertButton(), Qt::LeftButton); // the program goes on
        QCOMPARE(w->outputArea()->byteCount(), 232u);
    }

    // A failure inside a button's handler is reported by the handler itself: it never leaves the handler,
    // even where no event delivery is around to catch it (a click made by the program), the error box
    // shows, the button is not left pressed, and the next click works.
    void failureInAClickHandlerIsReportedThere()
    {
        dialogs->saveFailure = QStringLiteral("The dialog failed");
        try {
            // click() calls the handler directly, so an exception that escaped it would arrive in
            // this very function, where the catch turns it into a readable failure.
            w->saveButton()->click();
        } catch (const std::exception &escaped) {
            QFAIL(escaped.what());
        }
        QCOMPARE(dialogs->errors, QStringList{QStringLiteral("The dialog failed.")});
        QVERIFY(!w->saveButton()->isDown());
        dialogs->errors.clear();
        dialogs->saveFailure.clear();
        // An empty answer is queued for the second Save, which must end without an error.
        dialogs->saveAnswers.push_back(std::nullopt);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        // Both attempts are recorded, the failed one included, which shows that the second click
        // really reached the dialog.
        QCOMPARE(dialogs->saveOptions.size(), 2);
        QVERIFY(dialogs->errors.isEmpty());
    }

private:
    // Members are destroyed in reverse order, so the window goes before the dialogs if both are
    // still there at the end.
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<MainWindow> w;
};

ZERONE_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
