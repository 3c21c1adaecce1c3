/*
 * Drives a ByteMemo widget with key, mouse, input method, drag and clipboard events, then compares
 * the bytes, caret, rows, selection and clipboard that result. A new memo is shown before each
 * test row and ended after it, so text and undo history do not carry over. The system clipboard
 * does carry over, so a test that depends on it fills or clears it first. Tables of named rows
 * feed the test function of the same name, which sets text and caret, sends one or more events and
 * checks the outcome.
 */
#include "ByteClipboard.h"
#include "ByteMemo.h"
#include "ByteMemoAccessible.h"
#include "Bytes.h"
#include "QtTestTry.h"
#include "ShownMemo.h"
#include "UnstoredBytes.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <memory>

namespace {

ByteString allBytes()
{
    ByteString s;
    // The counter is an int because a char cannot reach 256, so a loop counting in one would never
    // end.
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

// Sends press and release at once, so callers can check the memo right after the call. In tests
// with a local variable named key this helper is hidden, and they call QTest::keyClick themselves.
void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(w, k, m);
}

} // namespace

// Qt Test finds the private slots by name: each is run as a test, except initTestCase, init and
// cleanup, and those ending in _data, which supply the rows for the slot with the rest of the
// name. Renaming one of such a pair breaks the link between them.
class TestByteMemo : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the factory is in place when accessibleText asks for the
    // memo's interface.
    void initTestCase()
    {
        QAccessible::installFactory(ByteMemoAccessible::factory); // as the program does at start-up
    }

    // Runs before every test and again before every row of a table, so a row may change width,
    // wrapping or font without putting it back.
    void init()
    {
        memo = showMemo(QSize(235, 188), Focus::Given); // the input area's size
        QVERIFY(memo);
    }
    // The result is compared here, outside the test's own body, so a value other than 0 fails a
    // test whose own checks all passed.
    void cleanup() { QCOMPARE(endMemo(memo), 0); }

    void roundTrip_data()
    {
        QTest::addColumn<ByteString>("bytes");
        QTest::addColumn<bool>("wrap");
        QTest::newRow("all 256 bytes") << allBytes() << false;
        QTest::newRow("all 256 bytes, wrapping") << allBytes() << true;
        QTest::newRow("CR LF, lone CR, lone LF") << ByteString("a\r\nb\rc\nd\n\re\r\n") << false;
        QTest::newRow("LF CR is two characters") << ByteString("\n\r\n\r") << true;
        QTest::newRow("no-break space stays A0") << ByteString("a\xA0 b") << true;
        // The length 4 is needed: built from the pointer alone, the string would end at its first
        // zero byte and be empty.
        QTest::newRow("zero bytes") << ByteString("\0\0x\0", 4) << false;
    }
    void roundTrip()
    {
        QFETCH(ByteString, bytes);
        QFETCH(bool, wrap);
        memo->setWordWrap(wrap);
        memo->setText(bytes);
        QCOMPARE(show(memo->text()), show(bytes));
        QCOMPARE(memo->byteCount(), bytes.size());
        // Within the program the clipboard carries the bytes themselves, so even a lone LF survives.
        memo->selectAll();
        memo->copy();
        // Emptied between copy and paste, so the bytes compared below can have come only from the
        // clipboard.
        memo->clear();
        memo->paste();
        QCOMPARE(show(memo->text()), show(bytes));
    }

    void changeSignalForEveryChange()
    {
        // The spy starts before the first change. The signals are: setText 1, typed x 2, Backspace
        // 3, replaceLine 4, clear 5; the undo between the last two changes nothing and must stay
        // silent.
        QSignalSpy spy(memo, &ByteMemo::changed);
        memo->setText("abc");
        QTest::keyClicks(memo, "x");
        key(memo, Qt::Key_Backspace);
        memo->replaceLine(0, "z");
        memo->undo();
        memo->clear();
        QCOMPARE(spy.count(), 5); // undo of replaceLine is not possible: the program's changes reset history
    }

    void typingAndEnter_data()
    {
        QTest::addColumn<bool>("acceptsReturn");
        QTest::addColumn<ByteString>("expected");
        QTest::newRow("input area: Enter is CR LF") << true << ByteString("ab\r\nc");
        QTest::newRow("output area: Enter passes up") << false << ByteString("abc");
    }
    void typingAndEnter()
    {
        QFETCH(bool, acceptsReturn);
        QFETCH(ByteString, expected);
        memo->setAcceptsReturn(acceptsReturn);
        QTest::keyClicks(memo, "ab");
        // The event is built by hand because keyClick would not let the test see whether it was
        // accepted. Once sent, it is accepted where the memo takes Enter, and ignored where Enter
        // is left to the parent.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(memo, &enter);
        QCOMPARE(enter.isAccepted(), acceptsReturn);
        QTest::keyClicks(memo, "c");
        QCOMPARE(show(memo->text()), show(expected));
    }

    void typedCharactersGoThroughTheSet()
    {
        // The key code says nothing here, so the character can come only from the event's text.
        // U+20AC becomes the byte 80, and U+4E2D, which the set lacks, becomes a question mark.
        QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)));
        QApplication::sendEvent(memo, &euro);
        QKeyEvent han(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x4E2D)));
        QApplication::sendEvent(memo, &han);
        QInputMethodEvent composing(QStringLiteral("e"), {}); // still composing: nothing inserted yet
        QApplication::sendEvent(memo, &composing);
        QCOMPARE(show(memo->text()), show("\x80?"));
        // A commit string ends the composing and is inserted as typed text: U+00E9 adds the byte
        // E9 after the two bytes already there, and the composed e leaves no trace.
        QInputMethodEvent composed;
        composed.setCommitString(QString(QChar(0xE9)));
        QApplication::sendEvent(memo, &composed);
        QCOMPARE(show(memo->text()), show("\x80?\xE9"));
    }

    void lineBreakIsOneUnit()
    {
        memo->setText("ab\r\ncd");
        // In "ab\r\ncd" the CR is at 2, the LF at 3 and the c at 4. Left from 4 must skip 3, the
        // place inside the pair, and stop at 2; Right makes the same jump back.
        memo->setCaretPosition(4);
        key(memo, Qt::Key_Left);
        QCOMPARE(memo->caretPosition(), 2u);
        key(memo, Qt::Key_Right);
        QCOMPARE(memo->caretPosition(), 4u);
        key(memo, Qt::Key_Backspace);
        QCOMPARE(show(memo->text()), show("abcd"));
        memo->setText("ab\r\ncd");
        // From 2 the caret stands before the pair, so one Delete has to take both CR and LF;
        // taking only the CR would leave a lone LF between b and c.
        memo->setCaretPosition(2);
        key(memo, Qt::Key_Delete);
        QCOMPARE(show(memo->text()), show("abcd"));
        memo->setText("a\rb\nc");
        memo->setCaretPosition(2);
        key(memo, Qt::Key_Backspace); // a lone CR is one character
        QCOMPARE(show(memo->text()), show("ab\nc"));
    }

    void caretMoves_data()
    {
        QTest::addColumn<ByteString>("text");
        QTest::addColumn<int>("start");
        // Keys and modifiers travel through the table as int and are cast back to their Qt types
        // when the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");
        const int ctrl = Qt::ControlModifier;
        // Offsets in "one two  three": one starts at 0, two at 4 and three at 9, after two spaces.
        // Ctrl+Right thus goes 0 to 4 to 9, and Ctrl+Left from inside three goes 11 to 9 to 4.
        QTest::newRow("Ctrl+Right to next word")
            << ByteString("one two  three") << 0 << int(Qt::Key_Right) << ctrl << 4;
        QTest::newRow("Ctrl+Right skips spaces")
            << ByteString("one two  three") << 4 << int(Qt::Key_Right) << ctrl << 9;
        QTest::newRow("Ctrl+Left to word start")
            << ByteString("one two  three") << 11 << int(Qt::Key_Left) << ctrl << 9;
        QTest::newRow("Ctrl+Left over spaces")
            << ByteString("one two  three") << 9 << int(Qt::Key_Left) << ctrl << 4;
        // The line break counts as a stop of its own: from 0 the caret halts at 2, before the CR,
        // and does not run on to the c at 4.
        QTest::newRow("Ctrl+Right stops at line break")
            << ByteString("ab\r\ncd") << 0 << int(Qt::Key_Right) << ctrl << 2;
        QTest::newRow("Home") << ByteString("ab\r\ncdef") << 6 << int(Qt::Key_Home) << 0 << 4;
        QTest::newRow("End stops before line break")
            << ByteString("ab\r\ncd") << 0 << int(Qt::Key_End) << 0 << 2;
        QTest::newRow("Ctrl+End") << ByteString("ab\r\ncd") << 0 << int(Qt::Key_End) << ctrl << 6;
        QTest::newRow("Ctrl+Home") << ByteString("ab\r\ncd") << 5 << int(Qt::Key_Home) << ctrl << 0;
        // The caret is in column 2 of "abc". The row "de" starts at 5, so column 2 there is 7, the
        // end of that row and just before its CR.
        QTest::newRow("Down keeps the column")
            << ByteString("abc\r\nde\r\nfgh") << 2 << int(Qt::Key_Down) << 0 << 7;
        // With no row above, the caret does not stay in its column but goes to offset 0; the next
        // row is the mirror case, ending at 3.
        QTest::newRow("Up on first row goes to start") << ByteString("abc") << 2 << int(Qt::Key_Up) << 0 << 0;
        QTest::newRow("Down on last row goes to end")
            << ByteString("abc") << 1 << int(Qt::Key_Down) << 0 << 3;
    }
    void caretMoves()
    {
        QFETCH(ByteString, text);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        memo->setText(text);
        memo->setCaretPosition(std::size_t(start));
        QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(memo->caretPosition()), expected);
    }

    // Deleting keys reach the editing rules they stand for (the rules themselves are the model's table).
    void deletingKeys_data()
    {
        QTest::addColumn<ByteString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<ByteString>("expected");
        QTest::addColumn<int>("caret");
        const int ctrl = Qt::ControlModifier;
        const int backspace = Qt::Key_Backspace, del = Qt::Key_Delete;
        QTest::newRow("Backspace removes one character")
            << ByteString("one two") << 7 << backspace << 0 << ByteString("one tw") << 6;
        // The two word deletions are not symmetric: backwards the space before the word stays,
        // leaving "one " with the caret at 4, while forwards the spaces after the word go with it.
        QTest::newRow("Ctrl+Backspace removes the word before the caret")
            << ByteString("one two") << 7 << backspace << ctrl << ByteString("one ") << 4;
        QTest::newRow("Backspace after a line break removes CR and LF")
            << ByteString("ab\r\ncd") << 4 << backspace << 0 << ByteString("abcd") << 2;
        QTest::newRow("Delete removes one character")
            << ByteString("one") << 0 << del << 0 << ByteString("ne") << 0;
        QTest::newRow("Ctrl+Delete removes the word after the caret and its spaces")
            << ByteString("one two") << 0 << del << ctrl << ByteString("two") << 0;
    }
    void deletingKeys()
    {
        QFETCH(ByteString, text);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(ByteString, expected);
        QFETCH(int, caret);
        memo->setText(text);
        memo->setCaretPosition(std::size_t(start));
        QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(show(memo->text()), show(expected));
        // The caret is checked as well as the text, since a deletion can leave the right bytes and
        // still put the caret in the wrong place.
        QCOMPARE(int(memo->caretPosition()), caret);
    }

    void pageDownAndUpMoveAPage()
    {
        // Each row is exactly 3 bytes, x with CR and LF, so a caret position divided by 3 gives
        // its row number.
        ByteString text;
        for (int i = 0; i < 100; ++i)
            text += "x\r\n";
        memo->setText(text);
        const int rowsShown = memo->viewport()->height() / memo->fontMetrics().height();
        // The checks below allow a row of difference either way, which would prove little in a
        // view only one or two rows high.
        QVERIFY(rowsShown >= 5);
        key(memo, Qt::Key_PageDown);
        const int row = int(memo->caretPosition() / 3);
        QVERIFY2(row >= rowsShown - 1 && row <= rowsShown + 1, qPrintable(QString::number(row)));
        QVERIFY(memo->verticalScrollBar()->value() > 0);
        key(memo, Qt::Key_PageDown);
        // Two pages of at least rowsShown - 1 rows each give the lower bound 2 * rowsShown - 2.
        QVERIFY(int(memo->caretPosition() / 3) >= 2 * rowsShown - 2);
        // Unlike the checks before it, this one is exact: a page up must undo a page down to the
        // very row.
        key(memo, Qt::Key_PageUp);
        QCOMPARE(int(memo->caretPosition() / 3), row);
    }

    // Where typing starts a new undo step: after a caret move, a deletion, an undo.
    void typingMergesUntilSomethingElseHappens()
    {
        memo->setText("x");
        memo->setCaretPosition(1);
        // The text becomes "xab"; Left puts the caret at 2, before the b, so the c typed next
        // gives "xacb". If the two runs had merged, one undo would leave only "x".
        QTest::keyClicks(memo, "ab");
        key(memo, Qt::Key_Left);
        QTest::keyClicks(memo, "c");
        QCOMPARE(show(memo->text()), show("xacb"));
        key(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(show(memo->text()), show("xab")); // the typing after the move was a step of its own
        key(memo, Qt::Key_End);
        // Typing d, Backspace and typing e make three steps. The first undo takes back the e,
        // giving "xab", and the second takes back the Backspace, giving "xabd".
        QTest::keyClicks(memo, "d");
        key(memo, Qt::Key_Backspace);
        QTest::keyClicks(memo, "e");
        key(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(show(memo->text()), show("xab"));
        key(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(show(memo->text()), show("xabd"));
    }

    void insertAndDeleteKeysUseTheClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("P"));
        memo->setText("abc");
        memo->setCaretPosition(1);
        key(memo, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(show(memo->text()), show("aPbc"));
        // The first call moves anchor and caret together, the second moves the caret alone because
        // of its true argument. That selects 2 to 4 of "aPbc", the bytes "bc".
        memo->setCaretPosition(2);
        memo->setCaretPosition(4, true);
        key(memo, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));
        QCOMPARE(show(memo->text()), show("aPbc"));
        memo->setCaretPosition(0);
        memo->setCaretPosition(2, true);
        key(memo, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("aP"));
        QCOMPARE(show(memo->text()), show("bc"));
    }

    // The context menu's entries, enabled by what they can act on.
    void contextMenuStates_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("clipboardText");
        QTest::addColumn<bool>("undo");
        // The expected names are joined in the order the menu lists them, so the table fixes the
        // order of the entries as well as which are enabled.
        QTest::addColumn<QString>("enabled");
        QTest::newRow("nothing selected, empty clipboard") << false << false << false << "Select All";
        QTest::newRow("nothing selected, text on the clipboard")
            << false << true << false << "Paste,Select All";
        QTest::newRow("a selection") << true << false << false << "Cut,Copy,Delete,Select All";
        QTest::newRow("a selection, text on the clipboard, an edit to undo")
            << true << true << true << "Undo,Cut,Copy,Paste,Delete,Select All";
    }
    void contextMenuStates()
    {
        QFETCH(bool, selection);
        QFETCH(bool, clipboardText);
        QFETCH(bool, undo);
        QFETCH(QString, enabled);
        memo->setText("abc");
        // setText leaves no history, so this typed letter is what gives the menu an edit to undo.
        if (undo)
            QTest::keyClicks(memo, "d");
        if (selection) {
            memo->setCaretPosition(0);
            memo->setCaretPosition(2, true);
        }
        // Both cases set the clipboard outright, because the text put there by one row would still
        // be there for the next.
        if (clipboardText)
            QGuiApplication::clipboard()->setText(QStringLiteral("t"));
        else
            QGuiApplication::clipboard()->clear();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), memo->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(memo->viewport(), &event);
        // The menu must be a child of the memo and be shown without blocking; had it been run with
        // exec, the call above would not return until someone closed it.
        QMenu *menu = memo->findChild<QMenu *>();
        QVERIFY(menu);
        QStringList on;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isEnabled())
                on << a->text().remove(QLatin1Char('&'));
        // The menu is closed and deleted before the comparison, because a failing QCOMPARE returns
        // from the function at once.
        menu->close();
        delete menu;
        QCOMPARE(on.join(QLatin1Char(',')), enabled);
    }

    void dropInsertsAtThePointer()
    {
        memo->setText("abcd");
        // The events only point to this data, so it has to outlive all three of them and is
        // deleted at the end.
        auto *data = new QMimeData;
        data->setText(QStringLiteral("X\nY"));
        // A point just inside the left edge of the cell at 2, so the nearest place between
        // characters is the one before c.
        const QPoint at = memo->cellRect(2).topLeft() + QPoint(1, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &drop);
        QCOMPARE(show(memo->text()), show("abX\r\nYcd"));
        // The pasted LF grew to CR LF, so 4 bytes went in at 2 and the caret stands behind them at
        // 6.
        QCOMPARE(memo->caretPosition(), 6u);
        delete data;
    }

    void downKeepsGoalColumnAcrossShortRow()
    {
        // The rows start at 0, 6 and 9. From column 3 the caret goes to 7, the end of the
        // one-character row, and then to 12, which is column 3 again; had the short row reset the
        // goal to column 1, it would end at 10.
        memo->setText("abcd\r\na\r\nabcd");
        memo->setCaretPosition(3);
        key(memo, Qt::Key_Down);
        QCOMPARE(memo->caretPosition(), 7u);
        key(memo, Qt::Key_Down);
        QCOMPARE(memo->caretPosition(), 12u);
    }

    void selectionByKeysAndMouse()
    {
        memo->setText("hello world");
        memo->setCaretPosition(0);
        // The word move takes the space along, since it ends where the next word starts.
        key(memo, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(show(memo->selectedText()), show("hello "));
        key(memo, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(show(memo->selectedText()), show("hello world"));

        // Gives a point one pixel inside the left edge of the cell in column col, after a margin
        // of 2 pixels. So near that edge, a click puts the caret before the character and not
        // after it.
        const auto cellCenter = [&](int col) {
            const int w = QFontMetrics(memo->font()).horizontalAdvance(QLatin1Char('0'));
            return QPoint(2 + col * w + 1, 5);
        };
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, cellCenter(2));
        QCOMPARE(memo->caretPosition(), 2u);
        QVERIFY(!memo->hasSelection());
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, cellCenter(8));
        QCOMPARE(show(memo->selectedText()), show("world"));
        // This press comes right after a double click, but eight columns away from it, so it
        // starts a new selection instead of counting as a third click.
        QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, cellCenter(0));
        QTest::mouseMove(memo->viewport(), cellCenter(5));
        QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, cellCenter(5));
        QCOMPARE(show(memo->selectedText()), show("hello"));
    }

    void tripleClickSelectsTheRow()
    {
        memo->setText("first line\r\nsecond");
        // The double click and the click must hit the same place for the row to be selected. The
        // selection includes the row's CR and LF, so a cut would remove the whole line.
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(show(memo->selectedText()), show("first line\r\n"));
    }

    void draggingBelowTheViewKeepsSelectingAndScrolling()
    {
        ByteString text;
        for (int i = 0; i < 100; ++i)
            text += "line\r\n";
        memo->setText(text);
        const QPoint below(10, memo->viewport()->height() + 20);
        QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(memo->viewport(), below);
        // Read after the last mouse move. No further event is sent while the test waits, so the
        // scrolling it waits for must be driven by the memo itself.
        const int first = memo->verticalScrollBar()->value();
        QTRY_VERIFY(memo->verticalScrollBar()->value() > first + 3); // held still, it goes on
        QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, below);
        const int reached = memo->verticalScrollBar()->value();
        // Long enough for a scroll timer still running after the release to show itself by moving
        // the bar.
        QTest::qWait(150);
        QCOMPARE(memo->verticalScrollBar()->value(), reached); // and stops on release
        QCOMPARE(memo->anchorPosition(), 0u);
        // The bar counts rows and each row is 6 bytes, so reached * 6 is where the top row starts;
        // the caret must lie beyond it, in the part being shown.
        QVERIFY(memo->caretPosition() > std::size_t(reached) * 6);
    }

    void typingReplacesSelection()
    {
        memo->setText("hello");
        memo->selectAll();
        QTest::keyClicks(memo, "x");
        QCOMPARE(show(memo->text()), show("x"));
    }

    void undoRedo()
    {
        memo->setText("start");
        memo->setCaretPosition(5);
        QTest::keyClicks(memo, " abc");
        // The deletion is a step apart from the typed run before it, so two undos lead back to
        // "start" and two redos lead forward to "start ab".
        key(memo, Qt::Key_Backspace);
        QCOMPARE(show(memo->text()), show("start ab"));
        key(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(show(memo->text()), show("start abc"));
        key(memo, Qt::Key_Z, Qt::ControlModifier); // the typed run is one step
        QCOMPARE(show(memo->text()), show("start"));
        // Undo also puts the caret back where it was before the typing.
        QCOMPARE(memo->caretPosition(), 5u);
        QVERIFY(!memo->isUndoAvailable());
        memo->redo();
        memo->redo();
        QCOMPARE(show(memo->text()), show("start ab"));
        QVERIFY(!memo->isRedoAvailable());
    }

    void pasteConvertsLineBreaks_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<ByteString>("expected");
        QTest::newRow("LF becomes CR LF") << QStringLiteral("a\nb") << ByteString("a\r\nb");
        QTest::newRow("CR LF stays") << QStringLiteral("a\r\nb") << ByteString("a\r\nb");
        QTest::newRow("lone CR stays") << QStringLiteral("a\rb") << ByteString("a\rb");
        QTest::newRow("characters of the set")
            << QStringLiteral("\u20AC\u00FF\u00A0") << ByteString("\x80\xFF\xA0");
        // U+1F600 takes two UTF-16 units but is one character, so the two characters give two
        // question marks, not three.
        QTest::newRow("outside the set") << QStringLiteral("\u4E2D\U0001F600") << ByteString("??");
        QTest::newRow("breaks at both ends") << QStringLiteral("\nab\r") << ByteString("\r\nab\r");
        // Half of a surrogate pair is no character. In the second pass toUtf8 has already replaced
        // it before the memo sees it; both ways must leave a single question mark.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << ByteString("?");
    }
    void pasteConvertsLineBreaks()
    {
        QFETCH(QString, clipboard);
        QFETCH(ByteString, expected);
        QGuiApplication::clipboard()->setText(clipboard);
        memo->paste();
        QCOMPARE(show(memo->text()), show(expected));
        // The same text as another program offers it on X11: UTF-8 bytes.
        memo->clear();
        auto *utf8 = new QMimeData;
        utf8->setData(QStringLiteral("text/plain;charset=utf-8"), clipboard.toUtf8());
        utf8->setText(QStringLiteral("unused: the UTF-8 bytes come first"));
        // The clipboard takes ownership of the data, so the test must not delete it.
        QGuiApplication::clipboard()->setMimeData(utf8);
        memo->paste();
        QCOMPARE(show(memo->text()), show(expected));
    }

    void pasteEmptyOrNonTextClipboardChangesNothing()
    {
        memo->setText("keep");
        // Created after setText, so the signal of that call is not counted and the expected number
        // is 0.
        QSignalSpy spy(memo, &ByteMemo::changed);
        QGuiApplication::clipboard()->clear();
        memo->paste();
        auto *image = new QMimeData;
        image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
        QGuiApplication::clipboard()->setMimeData(image);
        memo->paste();
        key(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(show(memo->text()), show("keep"));
        QCOMPARE(spy.count(), 0);
    }

    void copyGivesPlatformLineBreaks()
    {
        memo->setText("a\r\nb\r\x80\r");
        memo->selectAll();
        key(memo, Qt::Key_C, Qt::ControlModifier);
        // Only the CR LF pair becomes a single LF; the lone CRs stay, so a CR is not by itself
        // taken for a line break. The byte 80 goes out as U+20AC.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\nb\r\u20AC\r"));
        QVERIFY(memo->hasSelection());
    }

    // What another program reads: UTF-8 text. Digits and plain ASCII are the area's bytes as they are, the
    // same shared bytes for every request, never converted (asked of the clipboard data that X11 serves).
    void copiedTextAsAnotherProgramReadsIt()
    {
        const QByteArray digits("0100100001101001");
        const std::unique_ptr<QMimeData> data(ByteClipboard::mimeData(digits));
        const QByteArray first = data->data(QStringLiteral("text/plain;charset=utf-8"));
        const QByteArray second = data->data(QStringLiteral("text/plain"));
        QCOMPARE(first, digits);
        // Equal contents could still be a copy, so the addresses are compared. constData is used
        // because it does not detach a shared array, which would make the addresses differ.
        QCOMPARE(static_cast<const void *>(first.constData()), static_cast<const void *>(digits.constData()));
        QCOMPARE(static_cast<const void *>(second.constData()),
                 static_cast<const void *>(digits.constData()));
        QCOMPARE(data->text(), QStringLiteral("0100100001101001"));

        // Here the bytes have to be converted and cannot be shared: CR LF becomes LF, 80 becomes
        // the three UTF-8 bytes E2 82 AC, and the lone CR stays.
        const std::unique_ptr<QMimeData> other(ByteClipboard::mimeData(QByteArray("a\r\n\x80\rb")));
        QCOMPARE(other->data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("a\n\xE2\x82\xAC\rb"));
        QCOMPARE(other->text(), QStringLiteral("a\n\u20AC\rb"));

        // Through the area: the clipboard holds exactly the selection.
        memo->setText("0110");
        memo->selectAll();
        memo->copy();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain;charset=utf-8")),
                 QByteArray("0110"));
    }

    // Select all + copy reads nothing, however large the text: the clipboard reads the bytes when another
    // program asks, as they were at the copy, whatever was typed since.
    void copyReadsTheBytesWhenAsked()
    {
        // Every third byte is a 1, giving "100100100" and so on. The start is then easy to tell
        // from one shifted by typed characters.
        std::string made(3'000'000, '0');
        for (std::size_t k = 0; k < made.size(); k += 3)
            made[k] = '1';
        // The test keeps its own share of the source, so it can still read the counter after the
        // memo has been given it.
        const auto digits = std::make_shared<UnstoredBytes>(std::move(made));
        memo->setSource(digits);
        memo->selectAll();
        // Taken after select all, so bytes read to show the text do not count against the copy.
        const std::size_t before = digits->bytesRead;
        key(memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(digits->bytesRead, before);
        // The typed "ab" goes in front of the text, yet the copy read below must still begin with
        // "1001001". The text must also remain unstored, so the edit has not pulled it all into
        // memory.
        key(memo, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(memo, "ab");
        QVERIFY(memo->isUnstored());
        const QByteArray copied =
            QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain;charset=utf-8"));
        QCOMPARE(qsizetype(copied.size()), qsizetype(3'000'000));
        QCOMPARE(copied.left(7), QByteArray("1001001"));
        QVERIFY(digits->bytesRead >= before + 3'000'000);

        // An edited text is copied as it is at the copy.
        memo->selectAll();
        memo->copy();
        // Ctrl+Home drops the selection, so Delete takes only the a. The memo then begins "cb100",
        // while the clipboard keeps "ab100" from before these edits.
        key(memo, Qt::Key_Home, Qt::ControlModifier);
        key(memo, Qt::Key_Delete);
        QTest::keyClicks(memo, "c");
        QCOMPARE(QGuiApplication::clipboard()->text().left(5), QStringLiteral("ab100"));
        QCOMPARE(show(memo->read(0, 5)), show("cb100"));
    }

    void copyWithoutSelectionLeavesClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        memo->setText("text");
        memo->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void linesWithoutWrap_data()
    {
        QTest::addColumn<ByteString>("text");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("empty has no line") << ByteString() << QByteArrayList{};
        QTest::newRow("final break adds no line") << ByteString("abc\r\n") << QByteArrayList{"abc"};
        // Each CR LF ends one line, so "a\r\n\r\n" has two: "a" and an empty one. Lines are
        // returned without their break.
        QTest::newRow("empty line before final break") << ByteString("a\r\n\r\n") << QByteArrayList{"a", ""};
        QTest::newRow("lone CR and LF do not break")
            << ByteString("a\rb\nc\r\nd") << QByteArrayList{"a\rb\nc", "d"};
        QTest::newRow("long line stays one")
            << ByteString(1000, '1') << QByteArrayList{QByteArray(1000, '1')};
    }
    void linesWithoutWrap()
    {
        QFETCH(ByteString, text);
        QFETCH(QByteArrayList, lines);
        memo->setText(text);
        // The counts are compared first, so the loop below never asks the memo for a line it does
        // not have.
        QCOMPARE(memo->lineCount(), std::size_t(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(show(memo->line(std::size_t(i))), show(lines[i].toStdString()));
    }

    void aFontGivenAtConstructionMeasuresTheCells()
    {
        QFont large = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        large.setPixelSize(40);
        ByteMemo wide(large, nullptr);
        QCOMPARE(wide.font().pixelSize(), 40);
        wide.setWordWrap(true);
        const int cell = QFontMetrics(large).horizontalAdvance(QLatin1Char('0'));
        // The width is fixed on the viewport itself, so frame and scroll bar play no part. Two
        // pixels on each side come on top of the ten cells, and 25 characters make rows of 10, 10
        // and 5.
        wide.viewport()->setFixedWidth(10 * cell + 4); // ten cells of the large font
        wide.setText(ByteString(25, '1'));
        QCOMPARE(wide.lineCount(), 3u);
    }

    void wrapLinesAreRowsAndFollowWidth()
    {
        memo->setWordWrap(true);
        const int cell = QFontMetrics(memo->font()).horizontalAdvance(QLatin1Char('0'));
        memo->viewport()->setFixedWidth(10 * cell + 4); // ten cells
        memo->setText(ByteString(25, '1'));
        QCOMPARE(memo->lineCount(), 3u);
        QCOMPARE(show(memo->line(2)), show("11111"));

        // In ten cells "aaa bbb " takes 8, and ccc would need 11, so it moves down whole; the
        // space stays at the end of the first row.
        memo->setText("aaa bbb ccc ddd\r\nx");
        QCOMPARE(memo->lineCount(), 3u);
        QCOMPARE(show(memo->line(0)), show("aaa bbb "));
        QCOMPARE(show(memo->line(1)), show("ccc ddd"));
        QCOMPARE(show(memo->line(2)), show("x"));

        memo->viewport()->setFixedWidth(5 * cell + 4);
        memo->setText(ByteString(25, '1'));
        QCOMPARE(memo->lineCount(), 5u);

        // A replacement re-wraps: a short line pulls the rest up.
        memo->replaceLine(0, "22");
        QCOMPARE(show(memo->text()), show("22" + ByteString(20, '1')));
        QCOMPARE(memo->lineCount(), 5u);
        QCOMPARE(show(memo->line(0)), show("22111"));
    }

    void replaceLineKeepsItsBreak()
    {
        memo->setText("one\r\ntwo\r\n");
        memo->replaceLine(1, "2");
        memo->replaceLine(0, "");
        memo->replaceLine(2, "never");
        QCOMPARE(show(memo->text()), show("\r\n2\r\n"));
    }

    void editsKeepRowsAsAFullLayoutWould()
    {
        // Incremental re-wrapping must give the rows a fresh layout gives, wherever the edit lands.
        memo->setWordWrap(true);
        const ByteString base = "alpha beta\r\ngamma delta epsilon zeta eta theta iota kappa lambda mu nu";
        for (std::size_t pos = 0; pos <= base.size(); pos += 3) {
            // The inserts lengthen a word, split one, break the line and add a new word, which
            // move the wrap points in different ways.
            for (const char *insert : {"x", " ", "\r\n", "longword "}) {
                memo->setText(base);
                memo->setCaretPosition(pos);
                // Where the memo puts the caret somewhere other than asked, the insertion would
                // not be at pos, so the place is skipped.
                if (memo->caretPosition() != pos)
                    continue;
                memo->insertText(insert);
                // Made new for every insertion, so its rows come from one full layout and from no
                // earlier edit. Its viewport gets the same width before the text is set, since
                // rows can be compared only at equal widths.
                ByteMemo fresh;
                fresh.setWordWrap(true);
                fresh.resize(memo->byteCount() ? memo->width() : 1, memo->height());
                fresh.viewport()->setFixedWidth(memo->viewport()->width());
                fresh.setText(memo->text());
                QCOMPARE(memo->lineCount(), fresh.lineCount());
                for (std::size_t i = 0; i < fresh.lineCount(); ++i)
                    QCOMPARE(show(memo->line(i)), show(fresh.line(i)));
            }
        }
    }

    void tabIsNotTaken()
    {
        QWidget window;
        // The window owns both memos. The second exists only to receive the focus, as Tab moves on
        // in the order the widgets were created.
        auto *a = new ByteMemo(&window);
        auto *b = new ByteMemo(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Tab);
        QVERIFY(b->hasFocus());
        QCOMPARE(a->byteCount(), 0u);
    }

    void hugeSingleLineStaysEditable()
    {
        memo->setWordWrap(true);
        // No spaces and no breaks, so the rows must be cut at the width throughout one line of 8
        // million bytes.
        memo->setText(ByteString(8'000'000, '1'));
        key(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, "0");
        QCOMPARE(memo->byteCount(), 8'000'001u);
        QCOMPARE(memo->text().back(), '0');
        QVERIFY(memo->verticalScrollBar()->value() > 0);
    }

    // Without wrapping the view follows the caret to the end of a line wider than any pixel count a screen
    // position holds (2^30 pixels): the cell row's column is counted, not measured.
    void theViewFollowsTheCaretAlongALineOfAnyLength()
    {
        QFont large = memo->font(); // wide cells: fewer bytes make the line that wide
        large.setPixelSize(48);
        memo->setFont(large);
        const int cell = QFontMetrics(memo->font()).horizontalAdvance(QLatin1Char('0'));
        // With cells of 29 pixels, for example, this is 37025580 + 1000 bytes. The division rounds
        // down, so the extra 1000 make sure the line is wider than 2^30 pixels.
        const std::size_t length = std::size_t(1 << 30) / std::size_t(cell) + 1000;
        memo->setSource(std::make_shared<UnstoredBytes>(std::string(length, '1')));
        key(memo, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(memo->caretPosition(), length);
        // Only the corner of the cell is tested, because the caret stands at its left edge and the
        // rest need not fit.
        QVERIFY2(memo->viewport()->rect().contains(memo->cellRect(length).topLeft()),
                 qPrintable(QStringLiteral("caret cell at x %1").arg(memo->cellRect(length).left())));
        key(memo, Qt::Key_Home);
        QCOMPARE(memo->horizontalScrollBar()->value(), 0);
    }

    void accessibleText()
    {
        // Each byte counts as one character to a screen reader, CR and LF included, so the five
        // bytes have five offsets and these equal the memo's own positions.
        memo->setText("ab\r\n\x80");
        memo->setCaretPosition(1);
        memo->setCaretPosition(4, true);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(memo);
        QVERIFY(iface);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(text->characterCount(), 5);
        QCOMPARE(text->text(0, 5), QStringLiteral("ab\r\n\u20AC"));
        QCOMPARE(text->cursorPosition(), 4);
        // Started at -1, so a selection call that leaves them untouched cannot pass for a right
        // answer.
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 4));
        text->setCursorPosition(2);
        QCOMPARE(memo->caretPosition(), 2u);
        // A round trip: the middle of the rectangle given for the character on the second row must
        // lead back to the same offset.
        QCOMPARE(text->offsetAtPoint(text->characterRect(4).center()), 4);
    }

private:
    // Set by init and handed to endMemo by cleanup, so a test must neither delete it nor keep it
    // for a later one.
    ByteMemo *memo = nullptr;
};

// Supplies main with an application object, which widgets need. The .moc file has to be included
// in this source because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(TestByteMemo)
#include "tst_bytememo.moc"
