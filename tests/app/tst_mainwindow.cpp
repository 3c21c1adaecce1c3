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
#include <QTest>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

void pressEnter(QWidget *target)
{
    QTest::keyClick(target, Qt::Key_Return);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
    }
    void cleanup()
    {
        const QStringList errors = dialogs->errors;
        QVERIFY(closeWindow(w, dialogs));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

    void startUpState()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Zerone 0.1"));
        QCOMPARE(w->cbInput->currentIndex(), 0);
        QCOMPARE(w->cbInput->currentText(), QStringLiteral("Text"));
        QCOMPARE(w->lblnI->text(), QStringLiteral("29"));
        QCOMPARE(w->Label4->text(), QStringLiteral("0"));
        QCOMPARE(w->memOutput->byteCount(), 0u);
        QCOMPARE(show(w->memInput->text()), show("(put your text/binary here)\r\n"));
        QCOMPARE(QApplication::focusWidget(), w->cbInput);
        QCOMPARE(w->currentLanguage(), QStringLiteral("English"));
        QVERIFY(w->Button1->font().bold());
        QVERIFY(w->memOutput->font().bold());
        QVERIFY(w->memOutput->wordWrap());
        QVERIFY(!w->memInput->wordWrap());
        QCOMPARE(w->size(), QSize(548, 318));
    }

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
        const QList<QWidget *> expected = {w->cbInput,   w->Button3, w->memInput, w->Button4, w->Button1,
                                           w->memOutput, w->Button5, w->Button7,  w->BitBtn1, w->cbLang};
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
        QTest::newRow("text A") << 0 << ByteString("A") << ByteString("01000001");
        QTest::newRow("text with line break")
            << 0 << ByteString("A\r\nB") << ByteString("01000001000011010000101001000010");
        QTest::newRow("start-up text gives 232 digits")
            << 0 << ByteString("(put your text/binary here)\r\n")
            << ByteString("0010100001110000011101010111010000100000011110010110111101110101011100100010000001"
                          "1101000110010101111000011101000010111101100010011010010110111001100001011100100111"
                          "10010010000001101000011001010111001001100101001010010000110100001010");
        QTest::newRow("binary Hi") << 1 << ByteString("01001000 01101001") << ByteString("Hi");
        QTest::newRow("binary CR LF") << 1 << ByteString("0000110100001010") << ByteString("\r\n");
        QTest::newRow("no kind decodes") << -1 << ByteString("0100100001101001") << ByteString("Hi");
        QTest::newRow("bad length empties the output") << 1 << ByteString("0100100") << ByteString();
        QTest::newRow("trailing line break empties the output")
            << 1 << ByteString("0100100001101001\r\n") << ByteString();
    }
    void convert()
    {
        QFETCH(int, kind);
        QFETCH(ByteString, input);
        QFETCH(ByteString, output);
        w->memOutput->setText("previous output");
        w->memInput->setText(input);
        w->cbInput->setCurrentIndex(kind);
        for (int round = 0; round < 2; ++round) { // the second Convert writes into the first one's result
            std::vector<std::size_t> sizesSeen;   // the output area is emptied first, then filled
            const auto watch = connect(w->memOutput, &ByteMemo::changed,
                                       [&] { sizesSeen.push_back(w->memOutput->byteCount()); });
            QTest::mouseClick(w->Button1, Qt::LeftButton);
            disconnect(watch);
            QCOMPARE(sizesSeen, (std::vector<std::size_t>{0, output.size()}));
            QCOMPARE(show(w->memOutput->text()), show(output));
            QCOMPARE(w->Label4->text(), QString::number(output.size()));
        }
    }

    // Encoded digits are drawn, counted and copied from the input's bytes, not stored: what shows is what
    // the same digits stored show, and editing the input afterwards leaves them as they were.
    void encodedDigitsShowAsStoredOnes()
    {
        w->memInput->setText(ByteString(5000, 'A') + "\xE9z");
        w->cbInput->setCurrentIndex(0);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QVERIFY(w->memOutput->isUnstored());
        QCOMPARE(w->Label4->text(), QStringLiteral("40016"));
        w->memOutput->verticalScrollBar()->setValue(w->memOutput->verticalScrollBar()->maximum());
        const QImage unstored = w->memOutput->grab().toImage();

        QTest::keyClick(w->memInput, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(w->memInput, "B"); // the input goes on with a copy of its own
        QVERIFY(w->memOutput->isUnstored());
        const ByteString digits = w->memOutput->text(); // stores them
        QVERIFY(!w->memOutput->isUnstored());
        QCOMPARE(show(digits.substr(digits.size() - 24)), show("010000011110100101111010"));
        QCOMPARE(digits.size(), 40016u);
        w->memOutput->setText(digits);
        w->memOutput->verticalScrollBar()->setValue(w->memOutput->verticalScrollBar()->maximum());
        QCOMPARE(w->memOutput->grab().toImage(), unstored);
    }

    void countersFollowEveryChange()
    {
        QTest::mouseClick(w->Button4, Qt::LeftButton); // Clear
        QCOMPARE(w->lblnI->text(), QStringLiteral("0"));
        w->memInput->setFocus();
        QTest::keyClicks(w->memInput, "ab");
        pressEnter(w->memInput);
        QTest::keyClicks(w->memInput, "c");
        QCOMPARE(w->lblnI->text(), QStringLiteral("5"));
        QCOMPARE(w->Label4->text(),
                 QStringLiteral("0")); // Enter in the input area is a line break, not Convert

        w->memOutput->setFocus();
        QTest::keyClicks(w->memOutput, "xyz");
        QCOMPARE(w->Label4->text(), QStringLiteral("3"));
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
    void enterKey()
    {
        QFETCH(QString, focus);
        QFETCH(bool, converts);
        auto *target = w->findChild<QWidget *>(focus);
        QVERIFY(target);
        w->memInput->setText("A");
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        pressEnter(target);
        QCOMPARE(show(w->memOutput->text()), show(converts ? "01000001" : ""));
        if (focus == "Button4")
            QCOMPARE(w->memInput->byteCount(), 0u);
        if (focus == "memInput")
            QCOMPARE(show(w->memInput->text()), show("\r\nA"));
    }

    void escapeDoesNotClose()
    {
        QTest::keyClick(w->cbInput, Qt::Key_Escape);
        QVERIFY(w->isVisible());
    }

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

    void letterCInTheInputAreaIsText()
    {
        w->memInput->clear();
        w->memInput->setFocus();
        QTest::keyClick(w->memInput, Qt::Key_C);
        QCOMPARE(show(w->memInput->text()), show("c"));
        QVERIFY(w->isVisible());
    }

    void pasteButton()
    {
        w->memInput->setText("ab");
        w->memInput->setCaretPosition(1);
        QGuiApplication::clipboard()->setText(QStringLiteral("X\nY"));
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        QCOMPARE(show(w->memInput->text()), show("aX\r\nYb"));
        QCOMPARE(w->lblnI->text(), QStringLiteral("6"));

        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        QCOMPARE(show(w->memInput->text()), show("aX\r\nYb"));
    }

    void copyButton()
    {
        w->memInput->setText("Hi");
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QTest::mouseClick(w->Button5, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0100100001101001"));
        QVERIFY(w->memOutput->hasSelection());
        QCOMPARE(w->memOutput->selectedText().size(), 16u);

        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        w->memOutput->clear();
        QTest::mouseClick(w->Button5, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    }

    void hotLinkOpensItsAddress()
    {
        QList<QUrl> opened;
        HotLink::setOpener([&](const QUrl &url) { opened << url; });
        w->JvHotLink1->setText(QStringLiteral("changed caption"));
        QTest::mouseClick(w->JvHotLink1, Qt::LeftButton, {}, QPoint(2, 2));
        HotLink::setOpener({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].isValid());
        QVERIFY(opened[0].scheme().startsWith(QLatin1String("http")));
        QCOMPARE(w->JvHotLink1->cursor().shape(), Qt::PointingHandCursor);

        // What is drawn: blue ink under the pointer, none once it leaves.
        const auto blueInk = [&] {
            const QImage shot = w->JvHotLink1->grab().toImage();
            int blue = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
                }
            return blue;
        };
        QCOMPARE(blueInk(), 0);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w->JvHotLink1, &enter);
        QVERIFY(w->JvHotLink1->font().underline());
        QVERIFY2(blueInk() > 10, "the link is not drawn blue under the pointer");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w->JvHotLink1, &leave);
        QVERIFY(!w->JvHotLink1->font().underline());
        QCOMPARE(blueInk(), 0);
    }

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
                if (e->type() == QEvent::User)
                    throw std::runtime_error("Something failed");
                return QObject::event(e);
            }
        } failing;
        QEvent event(QEvent::User);
        QVERIFY(!QApplication::sendEvent(&failing, &event));
        QCOMPARE(dialogs->errors, QStringList{QStringLiteral("Something failed.")});
        dialogs->errors.clear();
        QTest::mouseClick(w->Button1, Qt::LeftButton); // the program goes on
        QCOMPARE(w->memOutput->byteCount(), 232u);
    }

    // A failure inside a button's handler is reported by the handler itself: it never leaves the handler,
    // even where no event delivery is around to catch it (a click made by the program), the error box
    // shows, the button is not left pressed, and the next click works.
    void failureInAClickHandlerIsReportedThere()
    {
        dialogs->saveFailure = QStringLiteral("The dialog failed");
        try {
            w->Button7->click();
        } catch (const std::exception &escaped) {
            QFAIL(escaped.what());
        }
        QCOMPARE(dialogs->errors, QStringList{QStringLiteral("The dialog failed.")});
        QVERIFY(!w->Button7->isDown());
        dialogs->errors.clear();
        dialogs->saveFailure.clear();
        dialogs->saveAnswers.push_back(std::nullopt);
        QTest::mouseClick(w->Button7, Qt::LeftButton);
        QCOMPARE(dialogs->saveOptions.size(), 2);
        QVERIFY(dialogs->errors.isEmpty());
    }

private:
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<TfrmMain> w;
};

ZERONE_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
