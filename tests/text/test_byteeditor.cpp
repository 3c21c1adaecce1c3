// The editing rules as a table: (text, caret, anchor, actions) -> (text, caret, anchor). The actions are
// the model's verbs as the text area maps keys onto them.

#include "ByteEditor.h"
#include "CaseName.h"
#include "CodePage.h"
#include "UnstoredBytes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// "type:ab" types, "bs" / "^bs" Backspace without / with Ctrl, "del" / "^del", "left" / "^left" /
// "S-left" (Shift extends), "right" / "^right" / "S-right", "home", "end", "up", "down", "page:N" (N rows,
// negative up), "S-page:N", "undo", "redo", "all", "insert:xy" (one step, never merged), "word:N" (a
// double click at N selects the word there), "text:xy" (new text).
void act(ByteEditor &e, const std::string &action)
{
    const auto arg = action.substr(action.find(':') + 1);
    const bool shift = action.rfind("S-", 0) == 0;
    const std::string verb = shift ? action.substr(2) : action;
    if (verb.rfind("type:", 0) == 0)
        for (const char c : arg)
            e.replaceSelection(std::string(1, c), !e.hasSelection());
    else if (verb.rfind("insert:", 0) == 0)
        e.replaceSelection(arg, false);
    else if (verb == "bs" || verb == "^bs")
        e.backspace(verb[0] == '^');
    else if (verb == "del" || verb == "^del")
        e.deleteForward(verb[0] == '^');
    else if (verb == "left" || verb == "^left")
        e.moveCaret(e.leftTarget(verb[0] == '^', shift), shift);
    else if (verb == "right" || verb == "^right")
        e.moveCaret(e.rightTarget(verb[0] == '^', shift), shift);
    else if (verb == "home")
        e.moveCaret(e.rowHome(e.caret()), shift);
    else if (verb == "end")
        e.moveCaret(e.rowEnd(e.caret()), shift);
    else if (verb == "up" || verb == "down")
        e.moveCaret(e.verticalTarget(verb == "up" ? -1 : 1), shift, true);
    else if (verb.rfind("page:", 0) == 0)
        e.moveCaret(e.verticalTarget(std::stoll(arg)), shift, true);
    else if (verb == "undo")
        e.undo();
    else if (verb == "redo")
        e.redo();
    else if (verb == "all")
        e.selectAll();
    else if (verb.rfind("word:", 0) == 0) {
        const auto [from, to] = e.wordAt(std::stoul(arg));
        e.select(from, to);
    } else if (verb.rfind("text:", 0) == 0)
        e.setText(arg);
    else
        throw std::invalid_argument("unknown action " + action);
}

struct Case
{
    const char *name;
    std::string text;
    std::size_t caret, anchor;
    std::vector<std::string> actions;
    std::string expected;
    std::size_t expectedCaret, expectedAnchor;
    std::size_t width = RowLayout::NoWrap;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class Editing : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(Editing, Rules)
{
    const Case &c = GetParam();
    ByteEditor e;
    e.setWidth(c.width);
    e.setText(c.text);
    e.moveCaret(c.anchor, false);
    e.moveCaret(c.caret, true);
    for (const std::string &action : c.actions)
        act(e, action);
    EXPECT_EQ(e.text(), c.expected);
    EXPECT_EQ(e.caret(), c.expectedCaret);
    EXPECT_EQ(e.anchor(), c.expectedAnchor);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ByteEditor, Editing, testing::Values(
    // Deleting
    Case{"Backspace removes one character", "abc", 3, 3, {"bs"}, "ab", 2, 2},
    Case{"Backspace after CR LF removes both", "ab\r\ncd", 4, 4, {"bs"}, "abcd", 2, 2},
    Case{"Backspace after a lone LF removes it alone", "ab\ncd", 3, 3, {"bs"}, "abcd", 2, 2},
    Case{"Ctrl+Backspace removes the word before the caret", "one two", 7, 7, {"^bs"}, "one ", 4, 4},
    Case{"Ctrl+Backspace takes the spaces before the caret with the word", "one two  ", 9, 9, {"^bs"}, "one ", 4, 4},
    Case{"Ctrl+Backspace after CR LF removes the break only", "ab\r\ncd", 4, 4, {"^bs"}, "abcd", 2, 2},
    Case{"Ctrl+Backspace after punctuation removes one mark", "one,", 4, 4, {"^bs"}, "one", 3, 3},
    Case{"Delete before CR LF removes both", "ab\r\ncd", 2, 2, {"del"}, "abcd", 2, 2},
    Case{"Ctrl+Delete removes the word and the spaces after it", "one two", 0, 0, {"^del"}, "two", 0, 0},
    Case{"Ctrl+Delete before a control byte removes it alone", std::string("\x01" "ab"), 0, 0, {"^del"}, "ab", 0, 0},
    Case{"Backspace with a selection removes the selection", "abcd", 3, 1, {"bs"}, "ad", 1, 1},
    Case{"Delete at the end does nothing", "ab", 2, 2, {"del"}, "ab", 2, 2},
    // Moves
    Case{"A caret put between CR and LF goes before the CR", "ab\r\ncd", 3, 3, {}, "ab\r\ncd", 2, 2},
    Case{"A caret put past the end goes to the end", "ab", 9, 9, {}, "ab", 2, 2},
    Case{"Left steps over CR LF as one", "ab\r\ncd", 4, 4, {"left"}, "ab\r\ncd", 2, 2},
    Case{"Right never stops between CR and LF", "ab\r\ncd", 2, 2, {"right"}, "ab\r\ncd", 4, 4},
    Case{"Left with a selection goes to its start", "abcd", 3, 1, {"left"}, "abcd", 1, 1},
    Case{"Right with a selection goes to its end", "abcd", 1, 3, {"right"}, "abcd", 3, 3},
    Case{"Up after typing goes to the column typed to", "abcdef\r\nab", 10, 10, {"up", "down", "type:cdef", "up"}, "abcdef\r\nabcdef", 6, 6},
    Case{"Redo after new text replays nothing of the text before", "ab", 2, 2, {"type:c", "undo", "text:xy", "redo"}, "xy", 0, 0},
    Case{"Down after new text goes from the new caret's column", "abcdef\r\nabcdef", 14, 14, {"up", "text:abcdef\r\nabcdef", "down"}, "abcdef\r\nabcdef", 8, 8},
    Case{"A double click on a word selects it", "ab cd", 0, 0, {"word:3"}, "ab cd", 5, 3},
    Case{"A double click just after a word selects it", "ab cd", 0, 0, {"word:2"}, "ab cd", 2, 0},
    Case{"A double click on a leading space selects the space", " abcdefghijklmnopqrstuvwxyz", 0, 0, {"word:0"}, " abcdefghijklmnopqrstuvwxyz", 1, 0},
    Case{"A double click past the end selects nothing", "ab, ", 0, 0, {"word:4"}, "ab, ", 4, 4},
    Case{"Shift+Left with a selection extends it", "abcd", 3, 1, {"S-left"}, "abcd", 2, 1},
    Case{"Shift+Right with a selection extends it", "abcd", 3, 1, {"S-right"}, "abcd", 4, 1},
    Case{"Ctrl+Left with a selection moves by word from the caret", "ab cd ef", 7, 1, {"^left"}, "ab cd ef", 6, 6},
    Case{"Ctrl+Right with a selection moves by word from the caret", "ab cd ef", 1, 7, {"^right"}, "ab cd ef", 3, 3},
    Case{"Shift+Right extends the selection", "abcd", 1, 1, {"S-right", "S-right"}, "abcd", 3, 1},
    Case{"Ctrl+Right stops after a word and its spaces", "one two", 0, 0, {"^right"}, "one two", 4, 4},
    Case{"Ctrl+Right over punctuation stops after each mark", "a,.b", 1, 1, {"^right"}, "a,.b", 2, 2},
    Case{"Ctrl+Left over control bytes stops at each", std::string("a\x02\x03"), 3, 3, {"^left"}, std::string("a\x02\x03"), 2, 2},
    Case{"Ctrl+Left stops at a line break", "ab\r\ncd", 4, 4, {"^left"}, "ab\r\ncd", 2, 2},
    Case{"Ctrl+Right over letters of the set", "caf\xE9 x", 0, 0, {"^right"}, "caf\xE9 x", 5, 5},
    Case{"Home goes to the row's start", "ab\r\ncdef", 6, 6, {"home"}, "ab\r\ncdef", 4, 4},
    Case{"End stops before the line break", "ab\r\ncd", 0, 0, {"end"}, "ab\r\ncd", 2, 2},
    Case{"End of a wrapped row stays on that row", "abcdef", 0, 0, {"end"}, "abcdef", 2, 2, 3},
    Case{"Down keeps the column", "abc\r\nde\r\nfgh", 2, 2, {"down", "down"}, "abc\r\nde\r\nfgh", 11, 11},
    Case{"Up on the first row goes to the start", "abc", 2, 2, {"up"}, "abc", 0, 0},
    Case{"Page down moves that many rows", "0123456789abcdefghij", 1, 1, {"page:4"}, "0123456789abcdefghij", 9, 9, 2},
    Case{"Page up moves that many rows", "0123456789abcdefghij", 13, 13, {"page:-4"}, "0123456789abcdefghij", 5, 5, 2},
    Case{"Page down past the end goes to the end", "0123456789", 1, 1, {"page:9"}, "0123456789", 9, 9, 2},
    Case{"Shift+Page down selects", "0123456789", 0, 0, {"S-page:2"}, "0123456789", 4, 0, 2},
    // Typing and undo
    Case{"Typing over a selection replaces it", "hello", 5, 0, {"type:x"}, "x", 1, 1},
    Case{"A typed run is one undo step", "s", 1, 1, {"type:abc", "undo"}, "s", 1, 1},
    Case{"Typing after a caret move is a step of its own", "x", 1, 1, {"type:ab", "left", "type:c", "undo"}, "xab", 2, 2},
    Case{"Typing after Backspace is a step of its own", "x", 1, 1, {"type:ab", "bs", "type:c", "undo"}, "xa", 2, 2},
    Case{"Undo twice takes back the Backspace and the run", "x", 1, 1, {"type:ab", "bs", "type:c", "undo", "undo", "undo"}, "x", 1, 1},
    Case{"Typing after an undo is a new step", "x", 1, 1, {"type:ab", "undo", "type:c", "undo"}, "x", 1, 1},
    Case{"Redo puts back what undo took", "x", 1, 1, {"type:ab", "undo", "redo"}, "xab", 3, 3},
    Case{"Typing after a redo never merges into it", "x", 1, 1, {"type:ab", "undo", "redo", "type:c", "undo"}, "xab", 3, 3},
    Case{"An inserted text is one step, never merged", "x", 1, 1, {"insert:ab", "type:c", "undo"}, "xab", 3, 3},
    Case{"Undo of a deleted selection brings the selection back", "abcd", 3, 1, {"bs", "undo"}, "abcd", 3, 1},
    Case{"A new edit forgets what could be redone", "x", 1, 1, {"type:a", "undo", "insert:b", "redo"}, "xb", 2, 2},
    Case{"Up after a redo goes from the redone caret's column", "abcdef\r\nab", 10, 10, {"type:cd", "undo", "up", "redo", "up"}, "abcdef\r\nabcd", 4, 4}),
    CaseName());
// clang-format on

TEST(ByteEditor, LinesForLanguageFiles)
{
    ByteEditor e;
    e.setText("abcdef\r\nxy\r\n");
    EXPECT_EQ(e.lineCount(), 2u);
    EXPECT_EQ(e.line(1), "xy");
    e.moveCaret(3, false);
    e.replaceSelection("!", false);
    e.moveCaret(3, false);
    const ByteEditor::Change change = e.replaceLine(0, "ab");
    EXPECT_TRUE(change.happened);
    EXPECT_EQ(change.removed, "abc!def");
    EXPECT_EQ(e.text(), "ab\r\nxy\r\n");
    EXPECT_EQ(e.caret(), 2u); // where the caret was is now inside the line break: it stays before it
    EXPECT_FALSE(e.replaceLine(2, "x").happened);
    EXPECT_FALSE(e.canUndo()); // the program's own changes end the history
}

TEST(ByteEditor, ChangesTellWhatWasRemovedAndInserted)
{
    ByteEditor e;
    e.setText("abcdef");
    e.select(1, 4);
    ByteEditor::Change c = e.replaceSelection("XY", false);
    EXPECT_EQ(c.pos, 1u);
    EXPECT_EQ(c.removed, "bcd");
    EXPECT_EQ(c.inserted, 2u);
    c = e.undo();
    EXPECT_EQ(c.removed, "XY");
    EXPECT_EQ(c.inserted, 3u);
    EXPECT_FALSE(e.redo().removed.empty());
    EXPECT_FALSE(e.redo().happened);
}

// Bytes handed to a reader (the clipboard) stay as they were through every kind of edit that follows; the
// area goes on with its own copy, laid out on it.
TEST(ByteEditor, SharedBytesStayAsTheyWere)
{
    using Edit = std::function<void(ByteEditor &)>;
    const std::vector<std::pair<const char *, Edit>> edits = {
        {"typing", [](ByteEditor &e) { e.replace(2, 0, "xyz", true); }},
        {"undo", [](ByteEditor &e) { e.undo(); }},
        {"a line replaced", [](ByteEditor &e) { e.replaceLine(1, "line"); }},
        {"lines replaced",
         [](ByteEditor &e) {
             const LineReplacement lines[] = {{0, "first"}};
             e.replaceLines(lines);
         }},
        {"new text", [](ByteEditor &e) { e.setText("new"); }},
        {"taken", [](ByteEditor &e) { EXPECT_EQ(e.takeText(), ""); }},
    };
    for (const auto &[name, edit] : edits) {
        ByteEditor e;
        e.setText("ab\r\ncd efgh");
        e.replace(0, 0, "0", false);
        e.setWidth(3);
        const auto shared = e.share();
        ASSERT_TRUE(e.isShared());
        edit(e);
        EXPECT_EQ(*shared, "0ab\r\ncd efgh") << name;
        EXPECT_NE(e.text(), *shared) << name;
        ByteEditor fresh;
        fresh.setText(e.text());
        fresh.setWidth(3);
        ASSERT_EQ(e.rows().count(), fresh.rows().count()) << name;
        for (std::size_t r = 0; r < fresh.rows().count(); ++r)
            EXPECT_EQ(e.rows().endAfterBreak(r), fresh.rows().endAfterBreak(r)) << name;
    }
    ByteEditor e;
    e.setText("kept");
    EXPECT_EQ(e.takeText(), "kept"); // nobody else holds the bytes: their storage is handed over
}

// A reader on another thread (the X11 clipboard serving another program) reads the bytes while the editor
// goes on editing: edits never write to bytes in memory. Once the reader lets go, the storage is handed
// over for reuse, and the editor's check orders the reader's last reads before the new owner's writes:
// ThreadSanitizer, in the tsan build, reports a race otherwise.
TEST(ByteEditor, AReaderOnAnotherThreadReadsOnWhileTheTextIsEdited)
{
    ByteEditor editor;
    editor.setText(std::string(100000, '1'));
    std::shared_ptr<const std::string> held = editor.share();
    std::shared_ptr<const ByteSource> pieces;
    const char *storage = held->data();
    std::atomic<std::ptrdiff_t> ones{0};
    std::atomic<bool> started{false};
    std::thread reader([&ones, &started, bytes = std::move(held)]() mutable {
        started.store(true);
        for (int round = 0; round < 20; ++round) // every byte, again and again
            ones.store(std::count(bytes->begin(), bytes->end(), '1'), std::memory_order_relaxed);
        bytes.reset();
    });
    while (!started.load())
        std::this_thread::yield();
    for (std::size_t k = 0; k < 1000; ++k) {
        editor.moveCaret(k * 97, false);
        editor.replaceSelection("0", true);
        editor.deleteForward(false);
    }
    pieces = editor.source(); // the edited text, held as it is now
    editor.replace(0, 50000, "", false);
    reader.join();
    EXPECT_EQ(ones.load(), 100000);
    ASSERT_EQ(pieces->size(), 100000u);
    std::string read(100000, '\0');
    pieces->read(0, read.size(), read.data());
    EXPECT_EQ(std::count(read.begin(), read.end(), '0'), 1000);
    EXPECT_EQ(editor.text(), read.substr(50000));

    ByteEditor handed;
    handed.setText(std::string(100000, '1'));
    held = handed.share();
    storage = held->data();
    std::thread reader2([&ones, bytes = std::move(held)]() mutable {
        ones.store(std::count(bytes->begin(), bytes->end(), '1'), std::memory_order_relaxed);
        bytes.reset();
    });
    while (handed.isShared())
        std::this_thread::yield();
    ByteString taken = handed.takeText();
    EXPECT_EQ(taken.data(), storage); // nobody reads it any more: its storage is handed over
    taken.assign(taken.size(), '0');  // and written
    reader2.join();
    EXPECT_EQ(ones.load(), 100000);
}

// A paste into an empty area takes over the pasted storage; it is one undo step like any other, and into a
// text that is not empty, or an empty one that a reader still holds, it goes in as a copy.
TEST(ByteEditor, PastedStorageIsTakenOverByAnEmptyText)
{
    ByteEditor e;
    std::string pasted(100000, '1');
    const char *storage = pasted.data();
    EXPECT_EQ(e.replaceSelection(std::move(pasted)).inserted, 100000u);
    EXPECT_EQ(e.text().data(), storage);
    EXPECT_EQ(e.caret(), 100000u);
    e.setWidth(7);
    EXPECT_EQ(e.rows().count(), 100000u / 7 + 1);
    e.undo();
    EXPECT_EQ(e.text(), "");
    e.redo();
    EXPECT_EQ(e.text(), std::string(100000, '1'));

    e.setText("abcd");
    e.select(1, 3);
    e.replaceSelection(std::string("XYZ"));
    EXPECT_EQ(e.text(), "aXYZd");
    e.undo();
    EXPECT_EQ(e.text(), "abcd");

    ByteEditor held;
    const auto reader = held.share(); // an empty area's bytes that a clipboard serves
    held.replaceSelection(std::string("pasted"));
    EXPECT_EQ(*reader, "");
    EXPECT_EQ(held.text(), "pasted");
}

// A large deletion leaves pieces over far more bytes than the text has: the text is gathered into a string
// of its own, so the memory follows the text; a small edit is only a piece.
TEST(ByteEditor, ALargeDeletionGivesBackTheBytesItTook)
{
    ByteEditor e;
    e.setText(std::string(4'000'000, 'a') + "b");
    const std::shared_ptr<const std::string> before = e.share();
    e.replace(500'000, 3'000'000, "", false);
    EXPECT_EQ(e.pieceCount(), 1u); // not the two ends of the old string
    EXPECT_NE(e.share().get(), before.get());
    EXPECT_EQ(e.text(), std::string(1'000'000, 'a') + "b");
    e.replace(10, 1, "", false);
    EXPECT_EQ(e.pieceCount(), 2u);
    e.replace(500'000, 400'000, "", false); // not large: the pieces stay
    EXPECT_EQ(e.pieceCount(), 3u);
    e.undo();
    EXPECT_EQ(e.size(), 999'999u + 1);
}

// The rows give back their memory once the text no longer needs it, however the text shrank.
TEST(ByteEditor, RowsGiveBackTheirMemoryWhenTheTextShrinks)
{
    std::string lines; // lines of two lengths in turn: a record of rows for every line or two
    for (int i = 0; i < 60000; ++i)
        lines += i % 2 ? "a\r\n" : "ab\r\n";
    using Shrink = std::function<void(ByteEditor &)>;
    const std::vector<std::pair<const char *, Shrink>> ways = {
        {"everything deleted",
         [](ByteEditor &e) {
             e.selectAll();
             e.replaceSelection("", false);
         }},
        {"deleted, then undone and redone",
         [](ByteEditor &e) {
             e.selectAll();
             e.replaceSelection("", false);
             e.undo();
             e.redo();
         }},
        {"a short text", [](ByteEditor &e) { e.setText("x"); }},
        {"a short source",
         [](ByteEditor &e) {
             e.setSource(std::make_shared<StoredBytes>(std::make_shared<std::string>("01")));
         }},
    };
    for (const auto &[name, shrink] : ways) {
        ByteEditor e;
        e.setText(lines);
        ASSERT_GT(e.rows().storage(), 20000u) << name;
        shrink(e);
        EXPECT_LT(e.rows().storage(), 10000u) << name;
    }
}

// No move leads past the end of the text.
TEST(ByteEditor, MovesStopAtTheEnd)
{
    for (const std::string text : {"ab\r\n", "ab cd", "x."}) {
        ByteEditor e;
        e.setText(text);
        const std::size_t end = text.size();
        e.moveCaret(end, false);
        EXPECT_EQ(e.stepRight(end), end) << text;
        EXPECT_EQ(e.wordRight(end), end) << text;
        EXPECT_EQ(e.rightTarget(false, false), end) << text;
        EXPECT_EQ(e.rightTarget(true, true), end) << text;
        EXPECT_EQ(e.wordAt(end).second, end) << text;
    }
}

// A content that is only a source behaves in every way as the same bytes stored, and stays unstored
// through everything but an edit or a call for the stored bytes.
TEST(ByteEditor, UnstoredDigitsBehaveAsTheSameBytesStored)
{
    std::string digits(1000, '0');
    for (std::size_t k = 0; k < digits.size(); k += 3)
        digits[k] = '1';
    using Step = std::function<std::string(ByteEditor &)>;
    const std::vector<std::pair<const char *, Step>> steps = {
        {"rows",
         [](ByteEditor &e) {
             return std::to_string(e.rows().count()) + "/" + std::to_string(e.rows().endAfterBreak(3)) + "/" +
                    std::to_string(e.rows().endAfterBreak(e.rows().count() - 1));
         }},
        {"word right", [](ByteEditor &e) { return std::to_string(e.wordRight(5)); }},
        {"down",
         [](ByteEditor &e) {
             e.moveCaret(40, false);
             return std::to_string(e.verticalTarget(3));
         }},
        {"selection",
         [](ByteEditor &e) {
             e.select(10, 95);
             return e.selectedText();
         }},
        {"line", [](ByteEditor &e) { return e.line(2) + "|" + std::to_string(e.lineCount()); }},
        {"step and row end",
         [](ByteEditor &e) { return std::to_string(e.stepRight(999)) + std::to_string(e.rowEnd(70)); }},
    };
    ByteEditor stored, unstored;
    stored.setWidth(64);
    unstored.setWidth(64);
    stored.setText(digits);
    auto source = std::make_shared<UnstoredBytes>(digits);
    unstored.setSource(source);
    for (const auto &[name, step] : steps)
        EXPECT_EQ(step(unstored), step(stored)) << name;
    EXPECT_TRUE(unstored.isUnstored());
    EXPECT_EQ(unstored.size(), digits.size());

    // An edit leaves the digits around it unstored, and everything goes on as it would on stored bytes.
    unstored.replace(500, 2, "xy", true);
    stored.replace(500, 2, "xy", true);
    EXPECT_TRUE(unstored.isUnstored());
    for (const auto &[name, step] : steps)
        EXPECT_EQ(step(unstored), step(stored)) << name << " after an edit";
    EXPECT_EQ(unstored.text(), stored.text());
    EXPECT_FALSE(unstored.isUnstored());
    unstored.undo();
    EXPECT_EQ(unstored.text(), digits);
}

namespace {

struct LongLineCase
{
    const char *name;
    std::size_t at; // where the caret starts: 0, the middle, the end (Npos)
    std::vector<std::string> actions;
    bool staysUnstored = true; // false: all digits gone, or brought back by an undo step, which stored them
};

void PrintTo(const LongLineCase &c, std::ostream *os)
{
    *os << c.name;
}

class LongLine : public testing::TestWithParam<LongLineCase>
{
};

constexpr std::size_t End = std::size_t(-1);

} // namespace

// Edits and moves inside one long line of digits that were never stored (as Convert leaves them) give the
// text, caret, selection and rows that the same digits stored give, in both modes, and leave the digits
// around them unstored.
TEST_P(LongLine, EditsMatchTheStoredCase)
{
    const LongLineCase &c = GetParam();
    std::string digits(300'000, '0');
    for (std::size_t k = 0; k < digits.size(); k += 7)
        digits[k] = '1';
    for (const std::size_t width : {RowLayout::NoWrap, std::size_t(29)}) {
        ByteEditor stored, unstored;
        stored.setWidth(width);
        unstored.setWidth(width);
        stored.setText(digits);
        unstored.setSource(std::make_shared<UnstoredBytes>(digits));
        const std::size_t at = c.at == End ? digits.size() : c.at;
        stored.moveCaret(at, false);
        unstored.moveCaret(at, false);
        for (const std::string &action : c.actions) {
            act(stored, action);
            act(unstored, action);
            ASSERT_EQ(unstored.caret(), stored.caret()) << action << " width " << width;
            ASSERT_EQ(unstored.anchor(), stored.anchor()) << action << " width " << width;
            ASSERT_EQ(unstored.rows().count(), stored.rows().count()) << action << " width " << width;
            for (std::size_t r = 0; r < stored.rows().count(); r += 97)
                ASSERT_EQ(unstored.rows().start(r), stored.rows().start(r)) << action << " row " << r;
            ASSERT_EQ(unstored.rows().start(stored.rows().count() - 1),
                      stored.rows().start(stored.rows().count() - 1));
            ASSERT_EQ(unstored.rows().longest(), stored.rows().longest());
        }
        if (c.staysUnstored) {
            EXPECT_TRUE(unstored.isUnstored()) << "width " << width;
        }
        EXPECT_EQ(unstored.text(), stored.text()) << "width " << width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByteEditor, LongLine,
    testing::Values(
        LongLineCase{"typing at the start", 0, {"type:01", "type:1", "left", "bs"}},
        LongLineCase{"typing in the middle, then Backspace", 150'000, {"type:1", "bs", "bs", "type:00"}},
        LongLineCase{"Backspace and Delete at the end", End, {"bs", "left", "del", "type:1"}},
        LongLineCase{"a word move crosses the whole line", 0, {"^right", "^left", "S-right"}},
        LongLineCase{"a word move from the middle, then a space typed",
                     150'000,
                     {"^left", "^right", "^left", "type: ", "^right", "^left"}},
        LongLineCase{"a line break typed in the middle",
                     150'000,
                     {"type:\r", "type:\n", "^left", "^left", "^right", "down", "up", "end"}},
        LongLineCase{"words deleted by Ctrl", 150'000, {"type: ", "^bs", "^del", "undo", "redo"}, false},
        LongLineCase{"a line break pasted, undone and redone",
                     150'000,
                     {"insert:\r\n", "undo", "redo", "^right", "home"}},
        LongLineCase{"a double click selects the line's one word", 150'000, {"word:150000", "type:x"}, false},
        LongLineCase{"rows down and up keep their column",
                     1'000,
                     {"down", "down", "page:300", "up", "type:1", "page:-5000"}},
        LongLineCase{"everything selected and typed over", 150'000, {"all", "type:x", "undo"}, false}),
    CaseName());

namespace {

// The word units written straight from the rule: a CR LF is a unit; a run of word bytes takes the spaces
// after it; so does any other single character; spaces with nothing before them are a unit of their own.
std::vector<std::pair<std::size_t, std::size_t>> referenceUnits(const std::string &text)
{
    const auto word = [](unsigned char c) {
        return std::isalnum(c) || c == '_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    };
    std::vector<std::pair<std::size_t, std::size_t>> units;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i;
        if (text.compare(i, 2, "\r\n") == 0) {
            j = i + 2;
        } else {
            if (word(static_cast<unsigned char>(text[i])))
                while (j < text.size() && word(static_cast<unsigned char>(text[j])))
                    ++j;
            else if (text[i] != ' ')
                ++j;
            while (j < text.size() && text[j] == ' ')
                ++j;
        }
        units.emplace_back(i, j);
        i = j;
    }
    return units;
}

struct UnitCase
{
    const char *name;
    std::string text;
    bool unstored = false;
};

class WordUnits : public testing::TestWithParam<UnitCase>
{
};

} // namespace

// For every offset: the unit holds it, is the rule's unit, and ends where Ctrl+Right from its start stops;
// so the units tile the text and a screen reader reading by word hears each character once.
TEST_P(WordUnits, TileTheTextAndEndWhereWordMovesStop)
{
    const UnitCase &c = GetParam();
    ByteEditor e;
    if (c.unstored)
        e.setSource(std::make_shared<UnstoredBytes>(c.text));
    else
        e.setText(c.text);
    const auto units = referenceUnits(c.text);
    // Every offset of a short text; in a long one, a sample through it and its last few (each query there
    // searches the whole word).
    const std::size_t stride = c.text.size() > 4096 ? 997 : 1;
    std::vector<std::size_t> offsets;
    for (std::size_t pos = 0; pos + 4 < c.text.size(); pos += stride)
        offsets.push_back(pos);
    for (std::size_t pos = c.text.size() < 4 ? 0 : c.text.size() - 4; pos < c.text.size(); ++pos)
        offsets.push_back(pos);
    std::size_t k = 0;
    for (const std::size_t pos : offsets) {
        while (units[k].second <= pos)
            ++k;
        const auto unit = e.wordUnitAt(pos, 0, c.text.size());
        ASSERT_EQ(unit, units[k]) << "at offset " << pos;
        ASSERT_EQ(e.wordRight(unit.first), unit.second) << "at offset " << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByteEditor, WordUnits,
    testing::Values(UnitCase{"punctuation and spaces before a line break", "ab,  cd\r\nef"},
                    UnitCase{"a control byte between words", "ab\x01 cd \x02\x03x"},
                    UnitCase{"a lone CR and a lone LF", "a\rb \nc\r"},
                    UnitCase{"spaces at the start and after a line break", "  ab\r\n  cd  "},
                    UnitCase{"letters of the code page", "caf\xE9, na\xEFve"},
                    UnitCase{"unstored digits", "0100100001101001", true},
                    UnitCase{"a word of 64 KiB", std::string(65536, 'w') + " x"}),
    CaseName());

// A query searches only its window: a unit longer than it is cut at the window's edges, and holds the offset.
TEST(WordUnits, AreSearchedWithinTheirWindowOnly)
{
    ByteEditor e;
    auto digits = std::make_shared<UnstoredBytes>(std::string(1 << 20, '1'), UnstoredBytes::Kind::Any);
    e.setSource(digits);
    digits->bytesRead = 0;
    const auto unit = e.wordUnitAt(500000, 500000 - 100, 500000 + 100);
    EXPECT_EQ(unit, std::make_pair(std::size_t(499900), std::size_t(500100)));
    EXPECT_LE(digits->bytesRead, std::size_t(1000));
}

namespace {

// A letter and the combining marks after it are one character cluster: one step for the arrows and for
// Delete, as in Qt's text fields; Backspace takes one mark at a time.
struct ClusterCase
{
    const char *name;
    CodePage::Set set;
    std::string text;
    std::size_t caret;
    std::vector<std::string> actions;
    std::string expected;
    std::size_t expectedCaret;
};

void PrintTo(const ClusterCase &c, std::ostream *os)
{
    *os << c.name;
}

class Clusters : public testing::TestWithParam<ClusterCase>
{
protected:
    void TearDown() override { CodePage::select(CodePage::Set::Windows1252); }
};

} // namespace

TEST_P(Clusters, AreOneStep)
{
    const ClusterCase &c = GetParam();
    CodePage::select(c.set);
    ByteEditor e;
    e.setText(c.text);
    e.moveCaret(c.caret, false);
    for (const std::string &action : c.actions)
        act(e, action);
    EXPECT_EQ(e.text(), c.expected);
    EXPECT_EQ(e.caret(), c.expectedCaret);
}

// Thai (Windows-874): ส CA, ว C7, ั D1 (a vowel above), ท B7, ี D5, ่ E8 (a tone above). Vietnamese
// (Windows-1258): ê EA, combining acute EC.
// clang-format off
INSTANTIATE_TEST_SUITE_P(ByteEditor, Clusters, testing::Values(
    ClusterCase{"Right passes a consonant with its vowel", CodePage::Set::Windows874, "\xCA\xC7\xD1\xCA", 1, {"right"}, "\xCA\xC7\xD1\xCA", 3},
    ClusterCase{"Left passes it back", CodePage::Set::Windows874, "\xCA\xC7\xD1\xCA", 3, {"left"}, "\xCA\xC7\xD1\xCA", 1},
    ClusterCase{"A consonant with two marks is one step", CodePage::Set::Windows874, "\xB7\xD5\xE8", 0, {"right"}, "\xB7\xD5\xE8", 3},
    ClusterCase{"Shift+Right selects the whole cluster", CodePage::Set::Windows874, "\xB7\xD5\xE8\xCA", 0, {"S-right", "del"}, "\xCA", 0},
    ClusterCase{"Backspace takes the last mark only", CodePage::Set::Windows874, "\xB7\xD5\xE8", 3, {"bs"}, "\xB7\xD5", 2},
    ClusterCase{"Backspace twice leaves the consonant", CodePage::Set::Windows874, "\xB7\xD5\xE8", 3, {"bs", "bs"}, "\xB7", 1},
    ClusterCase{"Delete takes the consonant with its marks", CodePage::Set::Windows874, "\xB7\xD5\xE8\xCA", 0, {"del"}, "\xCA", 0},
    ClusterCase{"A mark after a control byte is a character of its own", CodePage::Set::Windows874, "\t\xD1", 0, {"right"}, "\t\xD1", 1},
    ClusterCase{"A mark after a line break starts its own cluster", CodePage::Set::Windows874, "\r\n\xD5", 3, {"left"}, "\r\n\xD5", 2},
    ClusterCase{"Down lands after a cluster, not inside it", CodePage::Set::Windows874, "a\r\n\xCA\xD1\xCA", 1, {"down"}, "a\r\n\xCA\xD1\xCA", 5},
    ClusterCase{"A Vietnamese letter and its tone are one step", CodePage::Set::Windows1258, "th\xEA\xEC", 2, {"right"}, "th\xEA\xEC", 4},
    ClusterCase{"Ctrl+Right takes the marks as part of the word", CodePage::Set::Windows874, "\xCA\xC7\xD1 \xCA", 0, {"^right"}, "\xCA\xC7\xD1 \xCA", 4},
    ClusterCase{"Where the set has no marks every byte is a step", CodePage::Set::Windows1252, "\xB7\xD5\xE8", 0, {"right"}, "\xB7\xD5\xE8", 1}
), CaseName());
// clang-format on

// A line's base direction is that of its first strong letter; digits and spaces have none.
TEST(ByteEditor, ALineIsRightToLeftWhenItsFirstLetterIs)
{
    CodePage::select(CodePage::Set::Windows1255); // Hebrew: alef E0, bet E1
    ByteEditor e;
    e.setText("abc \xE0\xE1\r\n123 \xE0\xE1 abc\r\n12 34");
    EXPECT_FALSE(e.isRightToLeftAt(0));
    EXPECT_FALSE(e.isRightToLeftAt(5));
    EXPECT_TRUE(e.isRightToLeftAt(8));
    EXPECT_TRUE(e.isRightToLeftAt(14));  // the end of the Hebrew line's Latin word
    EXPECT_FALSE(e.isRightToLeftAt(21)); // no letter at all
    CodePage::select(CodePage::Set::Windows1252);
    EXPECT_FALSE(e.isRightToLeftAt(8)); // the same bytes are Latin letters there
}

namespace {

struct WindowCase
{
    const char *name;
    std::string text;
    std::size_t pos, from, to;
    std::pair<std::size_t, std::size_t> expected;
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnitsInAWindow : public testing::TestWithParam<WindowCase>
{
};

} // namespace

// A unit ends at its window's edge even where the edge falls between the CR and the LF of a line break.
TEST_P(UnitsInAWindow, EndAtTheWindowsEdges)
{
    const WindowCase &c = GetParam();
    ByteEditor e;
    e.setText(c.text);
    EXPECT_EQ(e.wordUnitAt(c.pos, c.from, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ByteEditor, UnitsInAWindow,
    testing::Values(WindowCase{"a window ending between CR and LF", "ab\r\ncd", 2, 0, 3, {2, 3}},
                    WindowCase{"a window starting between CR and LF", "ab\r\ncd", 3, 3, 6, {3, 4}},
                    WindowCase{"a word cut at both edges", "abcdef", 3, 2, 4, {2, 4}},
                    WindowCase{"a window ending in the spaces after a word", "ab   cd", 0, 0, 3, {0, 3}}),
    CaseName());
