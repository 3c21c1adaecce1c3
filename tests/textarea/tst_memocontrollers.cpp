// The text area's keys, mouse and drops, driven through the real widget: the rules of its controllers that
// the area's own test leaves open (Shift with every move, keys left to the window, clicks after a double
// click, where a drag shows it would drop and what it takes).

#include "ByteMemo.h"
#include "ByteText.h"
#include "Bytes.h"
#include "CodePage.h"
#include "QtTestTry.h"
#include "ShownMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

namespace {

using Span = std::pair<std::size_t, std::size_t>; // an anchor and a caret

int cellWidth(const ByteMemo *memo)
{
    return QFontMetrics(memo->font()).horizontalAdvance(QLatin1Char('0'));
}

// A point inside the cell of column `col` on the first row.
QPoint inCell(const ByteMemo *memo, int col)
{
    return QPoint(2 + col * cellWidth(memo) + 1, 5);
}

// The x of the caret at the caret position, as the area tells an input method.
int caretX(ByteMemo *memo)
{
    QInputMethodQueryEvent query(Qt::ImCursorRectangle);
    QApplication::sendEvent(memo, &query);
    return int(query.value(Qt::ImCursorRectangle).toRectF().left()) - memo->viewport()->x();
}

// The left edge of a bar of the text's colour as high as the first row (a caret or a drop marker), if the
// row shows one.
std::optional<int> barOnFirstRow(ByteMemo *memo)
{
    const int height = QFontMetrics(memo->font()).height();
    const QImage row = memo->viewport()
                           ->grab(QRect(0, 0, memo->viewport()->width(), height))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    const QRgb ink = memo->palette().color(QPalette::Active, QPalette::Text).rgb();
    for (int x = 0; x < row.width(); ++x) {
        bool full = true;
        for (int y = 0; y < row.height() && full; ++y)
            full = row.pixel(x, y) == ink;
        if (full)
            return x;
    }
    return std::nullopt;
}

} // namespace

class TestMemoControllers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        memo = showMemo(QSize(235, 188), Focus::Given); // the input area's size
        QVERIFY(memo);
    }
    void cleanup() { QCOMPARE(endMemo(memo), 0); }

    // Every move keeps the anchor with Shift and drops the selection without it.
    void movesWithAndWithoutShift_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expectedAnchor");
        QTest::addColumn<int>("expectedCaret");
        const int latin = int(CodePage::Set::Windows1252), hebrew = int(CodePage::Set::Windows1255);
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        const QString rows = QStringLiteral("abcd\r\nefgh\r\nijkl");
        QTest::newRow("Shift+Down") << latin << rows << 1 << 1 << int(Qt::Key_Down) << shift << 1 << 7;
        QTest::newRow("Shift+Up") << latin << rows << 8 << 8 << int(Qt::Key_Up) << shift << 8 << 2;
        QTest::newRow("Shift+End") << latin << rows << 7 << 7 << int(Qt::Key_End) << shift << 7 << 10;
        QTest::newRow("Shift+Home") << latin << rows << 8 << 8 << int(Qt::Key_Home) << shift << 8 << 6;
        QTest::newRow("Shift+Ctrl+End")
            << latin << rows << 2 << 2 << int(Qt::Key_End) << (shift | ctrl) << 2 << 16;
        QTest::newRow("Shift+Page Down, to the last row")
            << latin << rows << 1 << 1 << int(Qt::Key_PageDown) << shift << 1 << 13;
        QTest::newRow("Shift+Right extends a selection")
            << latin << rows << 1 << 3 << int(Qt::Key_Right) << shift << 1 << 4;
        QTest::newRow("Down drops the selection")
            << latin << rows << 0 << 2 << int(Qt::Key_Down) << 0 << 8 << 8;
        QTest::newRow("Left collapses a selection to its start")
            << latin << rows << 1 << 3 << int(Qt::Key_Left) << 0 << 1 << 1;
        QTest::newRow("Right collapses a selection to its end")
            << latin << rows << 3 << 1 << int(Qt::Key_Right) << 0 << 3 << 3;
        QTest::newRow("right to left: Shift+Left extends on in the text")
            << hebrew << QString::fromUtf8("שלום") << 1 << 1 << int(Qt::Key_Left) << shift << 1 << 2;
        QTest::newRow("right to left: Shift+Right extends back")
            << hebrew << QString::fromUtf8("שלום") << 3 << 3 << int(Qt::Key_Right) << shift << 3 << 2;
        QTest::newRow("right to left: Ctrl+Left goes to the next word")
            << hebrew << QString::fromUtf8("שלום עולם") << 0 << 0 << int(Qt::Key_Left) << ctrl << 5 << 5;
        QTest::newRow("left to right after a right-to-left line: Right goes on")
            << hebrew << QString::fromUtf8("שלום\r\nabc") << 7 << 7 << int(Qt::Key_Right) << 0 << 8 << 8;
    }
    void movesWithAndWithoutShift()
    {
        QFETCH(int, set);
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expectedAnchor);
        QFETCH(int, expectedCaret);
        CodePage::select(CodePage::Set(set));
        memo->setText(ByteText::toBytes(text));
        memo->setCaretPosition(std::size_t(anchor));
        memo->setCaretPosition(std::size_t(caret), true);
        QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(std::pair(int(memo->anchorPosition()), int(memo->caretPosition())),
                 std::pair(expectedAnchor, expectedCaret));
    }

    // Page Down scrolls the view by a page and puts the caret a page further, so it stays where it was on
    // the screen; Page Up goes back alike.
    void pageKeysScrollByAPage()
    {
        ByteString text;
        for (int i = 0; i < 100; ++i)
            text += "x\r\n";
        memo->setText(text);
        const int page = memo->viewport()->height() / QFontMetrics(memo->font()).height();
        QVERIFY(page >= 5);
        memo->setCaretPosition(3 * 2); // the third row shown
        QTest::keyClick(memo, Qt::Key_PageDown);
        QCOMPARE(memo->verticalScrollBar()->value(), page);
        QCOMPARE(int(memo->caretPosition() / 3), page + 2);
        QTest::keyClick(memo, Qt::Key_PageDown);
        QCOMPARE(memo->verticalScrollBar()->value(), 2 * page);
        QTest::keyClick(memo, Qt::Key_PageUp);
        QCOMPARE(memo->verticalScrollBar()->value(), page);
        QCOMPARE(int(memo->caretPosition() / 3), page + 2);
    }

    // Keys the area does not take: they go on to the window (its default button, its access keys, focus).
    void keysLeftToTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << QStringLiteral("\r");
        QTest::newRow("Alt+Enter") << int(Qt::Key_Enter) << alt << QStringLiteral("\r");
        QTest::newRow("Alt and a letter") << int(Qt::Key_C) << alt << QStringLiteral("c");
        QTest::newRow("Ctrl and a letter without an action") << int(Qt::Key_B) << ctrl << QStringLiteral("b");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << QStringLiteral("\x1b");
        QTest::newRow("Ctrl+Shift+Insert") << int(Qt::Key_Insert) << (ctrl | shift) << QString();
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << QString();
    }
    void keysLeftToTheWindow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        memo->setText("ab");
        memo->setCaretPosition(1);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(memo, &press);
        QVERIFY(!press.isAccepted());
        QCOMPARE(show(memo->text()), show("ab"));
        QCOMPARE(memo->caretPosition(), 1u);
    }

    // The keys the area acts on are its own even where the window has a shortcut on them: typed letters
    // and the edit actions; a key the area leaves still reaches the window's shortcut.
    void keysTakenBeforeTheWindowsShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("shortcutRuns");
        QTest::addColumn<ByteString>("text");
        QTest::addColumn<ByteString>("selected");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("a typed letter") << int(Qt::Key_X) << 0 << false << ByteString("abcx") << ByteString();
        QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << ctrl << false << ByteString("ab") << ByteString();
        QTest::newRow("Ctrl+A selects all")
            << int(Qt::Key_A) << ctrl << false << ByteString("abc") << ByteString("abc");
        QTest::newRow("Ctrl+V pastes")
            << int(Qt::Key_V) << ctrl << false << ByteString("abcP") << ByteString();
        QTest::newRow("F2 is the window's")
            << int(Qt::Key_F2) << 0 << true << ByteString("abc") << ByteString();
    }
    void keysTakenBeforeTheWindowsShortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, shortcutRuns);
        QFETCH(ByteString, text);
        QFETCH(ByteString, selected);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *area = new ByteMemo;
        layout->addWidget(area);
        int runs = 0;
        auto *shortcut = new QShortcut(QKeySequence(key | modifiers), &window);
        connect(shortcut, &QShortcut::activated, [&runs] { ++runs; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        area->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("P"));
        area->setText("ab");
        area->setCaretPosition(2);
        QTest::keyClicks(area, "c");
        QTest::keyClick(area, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(runs, shortcutRuns ? 1 : 0);
        QCOMPARE(show(area->text()), show(text));
        QCOMPARE(show(area->selectedText()), show(selected));
    }

    // Shift and a click extend the selection from where it started, either way.
    void shiftClickExtendsTheSelection()
    {
        memo->setText("hello world");
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, inCell(memo, 2));
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::ShiftModifier, inCell(memo, 7));
        QCOMPARE(Span(memo->anchorPosition(), memo->caretPosition()), Span(2, 7));
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::ShiftModifier, inCell(memo, 0));
        QCOMPARE(Span(memo->anchorPosition(), memo->caretPosition()), Span(2, 0));
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, inCell(memo, 4));
        QVERIFY(!memo->hasSelection());
        QCOMPARE(memo->caretPosition(), 4u);
    }

    // A click soon after a double click selects the row unit where it hits near the double click, and is a
    // plain click further away.
    void clickAfterADoubleClick_data()
    {
        QTest::addColumn<int>("column"); // of the third click's cell
        QTest::addColumn<int>("nudge");  // pixels to the right inside it
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        const int near = QApplication::startDragDistance() / 2;
        QTest::newRow("at the same place: the row with its line break") << 0 << 0 << 0 << 12;
        QTest::newRow("a little off, less than a drag: the row") << 0 << near << 0 << 12;
        QTest::newRow("further off: a plain click") << 8 << 0 << 8 << 8;
    }
    void clickAfterADoubleClick()
    {
        QFETCH(int, column);
        QFETCH(int, nudge);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        memo->setText("first line\r\nsecond");
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, inCell(memo, 0));
        QCOMPARE(show(memo->selectedText()), show("first"));
        const QPoint third = inCell(memo, column) + QPoint(nudge, 0);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(std::pair(int(memo->anchorPosition()), int(memo->caretPosition())),
                 std::pair(anchor, caret));
    }

    // Moving with the button held selects only after a press that started a selection in the area: not
    // after a third click (the row stays selected), not when the button went down elsewhere.
    void movesThatDoNotSelect_data()
    {
        QTest::addColumn<bool>("tripleClick");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::newRow("the button held after a third click") << true << 0 << 12;
        QTest::newRow("the button pressed outside the area") << false << 0 << 0;
    }
    void movesThatDoNotSelect()
    {
        QFETCH(bool, tripleClick);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        memo->setText("first line\r\nsecond");
        memo->setCaretPosition(0);
        if (tripleClick) {
            QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, inCell(memo, 0));
            QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, inCell(memo, 0));
        }
        const QPoint to = inCell(memo, 3) + QPoint(0, QFontMetrics(memo->font()).height());
        QMouseEvent move(QEvent::MouseMove, to, memo->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        if (tripleClick) {
            QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, to);
        } else {
            QMouseEvent release(QEvent::MouseButtonRelease, to, memo->viewport()->mapToGlobal(to),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(memo->viewport(), &release);
        }
        QCOMPARE(std::pair(int(memo->anchorPosition()), int(memo->caretPosition())),
                 std::pair(anchor, caret));
    }

    // A selection made with the mouse is offered as the X11 primary selection once the button is released
    // (not at every move of a drag), and a middle click pastes the primary selection where it clicks (the
    // caret elsewhere).
    void theMouseAndThePrimarySelection()
    {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no primary selection (the test's run under a private X server has one)");
        QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Selection);
        memo->setText("hello world");
        QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, inCell(memo, 0));
        QTest::mouseMove(memo->viewport(), inCell(memo, 5));
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("before"));
        QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, inCell(memo, 5));
        QCOMPARE(show(memo->selectedText()), show("hello"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("hello"));
        QTest::mouseClick(memo->viewport(), Qt::MiddleButton, {}, inCell(memo, 11));
        QTRY_COMPARE(show(memo->text()), show("hello worldhello"));
        QCOMPARE(memo->caretPosition(), 16u);
    }

    // While a drag of text is over the area, a marker shows where it would land: the caret place of the
    // position under the pointer, wherever the layout puts it; it goes when the drag leaves.
    void aDragShowsWhereItWouldDrop_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("left to right, inside the text")
            << int(CodePage::Set::Windows1252) << QStringLiteral("abcdef") << 2;
        QTest::newRow("left to right, at the end")
            << int(CodePage::Set::Windows1252) << QStringLiteral("abcdef") << 6;
        QTest::newRow("right to left")
            << int(CodePage::Set::Windows1255) << QString::fromUtf8("שלום עולם") << 2;
    }
    void aDragShowsWhereItWouldDrop()
    {
        QFETCH(int, set);
        QFETCH(QString, text);
        QFETCH(int, position);
        CodePage::select(CodePage::Set(set));
        memo->setText(ByteText::toBytes(text));
        memo->setCaretPosition(std::size_t(position));
        const int expected = caretX(memo);
        memo->setCaretPosition(0);
        memo->clearFocus(); // no caret of its own in the picture
        QVERIFY(!barOnFirstRow(memo));

        QMimeData data;
        data.setText(QStringLiteral("X"));
        const QPoint at(expected + 1, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(barOnFirstRow(memo), std::optional<int>(expected));
        QDragLeaveEvent leave;
        QApplication::sendEvent(memo->viewport(), &leave);
        QCOMPARE(barOnFirstRow(memo), std::nullopt);
        QCOMPARE(show(memo->text()), show(ByteText::toBytes(text)));
    }

    // What a drag carries: text is taken (a drop puts it in and gives the area the focus), anything else is
    // refused.
    void whatADropTakes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("plainText"); // beside it, if any
        QTest::addColumn<bool>("taken");
        QTest::addColumn<ByteString>("expected");
        QTest::newRow("plain text") << QStringLiteral("text/plain") << QByteArray("xy") << QString() << true
                                    << ByteString("axyb");
        QTest::newRow("UTF-8 text from another program, its bytes first")
            << QStringLiteral("text/plain;charset=utf-8") << QByteArray("\xE2\x82\xAC")
            << QStringLiteral("unused") << true
            << ByteString("a\x80"
                          "b");
        QTest::newRow("an image") << QStringLiteral("image/png") << QByteArray("\x89PNG", 4) << QString()
                                  << false << ByteString("ab");
    }
    void whatADropTakes()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(QString, plainText);
        QFETCH(bool, taken);
        QFETCH(ByteString, expected);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit;
        auto *area = new ByteMemo;
        layout->addWidget(other);
        layout->addWidget(area);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        area->setText("ab");

        QMimeData mime;
        if (!plainText.isEmpty())
            mime.setText(plainText);
        mime.setData(format, data);
        const QPoint at = area->cellRect(1).topLeft() + QPoint(1, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), taken);
        if (taken) {
            QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area->viewport(), &move);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area->viewport(), &drop);
            QVERIFY(drop.isAccepted());
        }
        QCOMPARE(show(area->text()), show(expected));
        QCOMPARE(area->hasFocus(), taken);
    }

private:
    ByteMemo *memo = nullptr;
};

QTEST_MAIN(TestMemoControllers)
#include "tst_memocontrollers.moc"
