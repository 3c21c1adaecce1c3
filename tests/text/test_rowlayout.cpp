#include "CaseName.h"
#include "CodePage.h"
#include "PieceText.h"
#include "RowLayout.h"
#include "UnstoredBytes.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <tuple>

namespace {

// Row starts laid out one row at a time, straight from the rules, to hold the runs against; with widths, a
// row takes bytes while their widths fit (its first byte whatever its width; a mark after a control byte,
// or after as many marks as a cluster takes in, a cell).
std::vector<std::size_t> referenceStarts(const std::string &text, std::size_t width,
                                         const RowLayout::Widths &widths = {})
{
    std::vector<std::size_t> starts{0};
    std::size_t start = 0, lineEnd = 0;
    const std::size_t n = text.size();
    while (start < n) {
        if (lineEnd < start)
            lineEnd = start;
        while (lineEnd < n && !(text[lineEnd] == '\r' && lineEnd + 1 < n && text[lineEnd + 1] == '\n'))
            ++lineEnd;
        std::size_t fits = width == RowLayout::NoWrap ? lineEnd : std::min(lineEnd, start + width);
        if (width != RowLayout::NoWrap && !widths.empty()) {
            std::size_t used = 0, marks = 0;
            for (fits = start; fits < lineEnd; ++fits) {
                const auto b = static_cast<unsigned char>(text[fits]);
                const bool mark = CodePage::traits(b) & CodePage::Extends;
                const bool alone =
                    mark &&
                    (fits == start || CodePage::isControlByte(static_cast<unsigned char>(text[fits - 1])) ||
                     marks >= CodePage::MaxClusterMarks);
                const std::size_t w = alone ? std::max<std::size_t>(widths[b], RowLayout::Cell) : widths[b];
                if (fits > start && used + w > width * RowLayout::Cell)
                    break;
                used += w;
                marks = mark && !alone ? marks + 1 : 0;
            }
        }
        std::size_t end = lineEnd;
        if (fits < lineEnd) {
            end = fits;
            for (std::size_t k = fits + 1; k-- > start;)
                if (text[k] == ' ') {
                    end = k + 1;
                    break;
                }
        }
        if (end == lineEnd && lineEnd < n)
            end = lineEnd + 2;
        else if (end == n)
            break;
        starts.push_back(end);
        start = end;
    }
    return starts;
}

std::vector<std::size_t> starts(const RowLayout &layout)
{
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < layout.count(); ++r)
        out.push_back(layout.start(r));
    return out;
}

std::vector<std::string> rows(const std::string &text, std::size_t width)
{
    RowLayout layout(text);
    layout.setWidth(width);
    std::vector<std::string> out;
    for (std::size_t r = 0; r < layout.count(); ++r)
        out.push_back(text.substr(layout.start(r), layout.endAfterBreak(r) - layout.start(r)));
    return out;
}

struct Case
{
    const char *name;
    std::string text;
    std::size_t width;
    std::vector<std::string> rows;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class Rows : public testing::TestWithParam<Case>
{
};

TEST_P(Rows, AreLaidOut)
{
    EXPECT_EQ(rows(GetParam().text, GetParam().width), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rows,
    testing::Values(Case{"empty text has one empty row", "", 0, {""}},
                    Case{"CR LF ends a row and belongs to it", "ab\r\ncd", 0, {"ab\r\n", "cd"}},
                    Case{"final break adds an empty row", "ab\r\n", 0, {"ab\r\n", ""}},
                    Case{"lone CR and LF do not break", "a\rb\nc", 0, {"a\rb\nc"}},
                    Case{"LF CR is no break", "a\n\rb", 0, {"a\n\rb"}},
                    Case{"digits wrap at the width", "1111111111", 4, {"1111", "1111", "11"}},
                    Case{"exact width is one row", "1111", 4, {"1111"}},
                    Case{"wrap after the last space that fits", "aa bb cc", 4, {"aa ", "bb ", "cc"}},
                    Case{"the space after a fitting word hangs", "aa bb cc", 5, {"aa bb ", "cc"}},
                    Case{"a space may hang past the edge", "aaaa bbbb", 4, {"aaaa ", "bbbb"}},
                    Case{"long word breaks anywhere", "aaaaaaa b", 3, {"aaa", "aaa", "a b"}},
                    Case{"hanging space takes the line break along", "aaaa \r\nb", 4, {"aaaa \r\n", "b"}},
                    Case{"wrapping stays inside a line", "ab\r\ncdefg", 3, {"ab\r\n", "cde", "fg"}}),
    CaseName());

TEST(RowLayout, LinesAndCaretLimits)
{
    const std::string text = "abcdef\r\ngh\r\n";
    RowLayout layout(text);
    layout.setWidth(4);
    ASSERT_EQ(layout.count(), 4u); // "abcd", "ef\r\n", "gh\r\n", ""
    EXPECT_EQ(layout.lineCount(), 3u);
    EXPECT_EQ(layout.lastCaretPos(0), 3u); // the end of a wrapped row shows on the next row
    EXPECT_EQ(layout.lastCaretPos(1), 6u); // before the line break
    EXPECT_EQ(layout.rowOf(4), 1u);
    EXPECT_EQ(layout.rowOf(text.size()), 3u);
    layout.setWidth(RowLayout::NoWrap);
    EXPECT_EQ(layout.longest(), 6u);

    const std::string lone = "ab\ncd\r\n"; // a lone LF is a character, even at the end of a row
    RowLayout wrapped(lone);
    wrapped.setWidth(3);
    ASSERT_EQ(wrapped.count(), 3u); // "ab\n", "cd\r\n", ""
    EXPECT_FALSE(wrapped.endsWithBreak(0));
    EXPECT_EQ(wrapped.endBeforeBreak(0), 3u);
    EXPECT_TRUE(wrapped.endsWithBreak(1));
    EXPECT_EQ(wrapped.endBeforeBreak(1), 5u);
}

// Any edit, laid out incrementally, gives the rows a fresh layout gives: in one block of runs, and in
// blocks of a few runs, where edits land at block borders and remove rows across several blocks.
TEST(RowLayout, IncrementalUpdateMatchesFreshLayout)
{
    std::mt19937 rng(7);
    // Mostly digits, so long runs of equal rows form and edits land inside them.
    const std::string alphabet = "ab  \r\n1010101010101";
    for (std::size_t perBlock : {std::size_t(1024), std::size_t(2), std::size_t(3), std::size_t(5)})
        for (std::size_t width : {RowLayout::NoWrap, std::size_t(1), std::size_t(3), std::size_t(8)}) {
            std::string text;
            RowLayout layout(text);
            layout.setWidth(width);
            layout.setRunsPerBlock(perBlock);
            for (int step = 0; step < 400; ++step) {
                const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
                const std::size_t most = step % 10 == 9 ? 40 : 4; // now and then across blocks
                const std::size_t removed = std::min<std::size_t>(rng() % most, text.size() - pos);
                std::string inserted;
                for (std::size_t k = rng() % 5; k > 0; --k)
                    inserted += alphabet[rng() % alphabet.size()];
                text.replace(pos, removed, inserted);
                layout.update(pos, removed, inserted.size());
                if (step % 50 == 49)
                    layout.layout(); // anew, in the storage of the layout before

                RowLayout fresh(text);
                fresh.setWidth(width);
                const auto where = [&] {
                    return "blocks of " + std::to_string(perBlock) + ", width " + std::to_string(width) +
                           ", step " + std::to_string(step);
                };
                ASSERT_EQ(starts(fresh), referenceStarts(text, width)) << where();
                ASSERT_EQ(starts(layout), starts(fresh)) << where();
                ASSERT_EQ(layout.longest(), fresh.longest()) << where();
                ASSERT_EQ(layout.runCount(), fresh.runCount()) << where();
                for (std::size_t at = 0; at <= text.size(); ++at) {
                    const std::size_t r = layout.rowOf(at);
                    ASSERT_TRUE(layout.start(r) <= at &&
                                (at < layout.endAfterBreak(r) || r + 1 == layout.count()))
                        << where() << " at " << at;
                }
            }
        }
}

} // namespace

namespace {

std::string digits(std::size_t n)
{
    std::string text(n, '0');
    for (std::size_t k = 0; k < n; k += 3)
        text[k] = '1';
    return text;
}

// A line of digits wraps into one run of rows, whatever its length; an edit inside the run splits it into
// the rows before, the rows the edit changed, and the rest, moved.
struct RunCase
{
    const char *name;
    std::size_t pos, removed;
    std::string inserted;
    std::size_t maxRuns; // records after the edit
};

void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunEdits : public testing::TestWithParam<RunCase>
{
};

TEST_P(RunEdits, SplitTheRunAndMatchTheRules)
{
    const RunCase &c = GetParam();
    constexpr std::size_t Width = 32;
    std::string text = digits(1'000'000);
    RowLayout layout(text);
    layout.setWidth(Width);
    ASSERT_EQ(layout.count(), 1'000'000 / Width);
    ASSERT_LE(layout.runCount(), 2u);

    text.replace(c.pos, c.removed, c.inserted);
    layout.update(c.pos, c.removed, c.inserted.size());
    EXPECT_EQ(starts(layout), referenceStarts(text, Width));
    EXPECT_LE(layout.runCount(), c.maxRuns);
    for (std::size_t pos : {std::size_t(0), c.pos, c.pos + c.inserted.size(), text.size() / 2, text.size()}) {
        const std::size_t r = layout.rowOf(pos);
        EXPECT_TRUE(layout.start(r) <= pos && (pos < layout.endAfterBreak(r) || r + 1 == layout.count()))
            << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunEdits,
    testing::Values(RunCase{"a byte typed in the middle moves every row after it", 500'001, 0, "1", 6},
                    RunCase{"a row's worth typed keeps the rows after it", 500'000, 0, std::string(32, '0'),
                            6},
                    RunCase{"a byte taken at the start", 0, 1, "", 4},
                    RunCase{"a byte added at the end", 1'000'000, 0, "0", 4},
                    RunCase{"a space breaks the run early", 400'010, 1, " ", 8},
                    RunCase{"a line break splits the line in two", 600'000, 0, "\r\n", 8},
                    RunCase{"the whole run removed", 0, 1'000'000, "1", 1}),
    CaseName());

// The longest row sets how far the view scrolls sideways: it is found wherever it is, after edits too.
TEST(RowLayout, TheLongestRowIsFoundAnywhere)
{
    std::string text = "a\r\nbb\r\nccccccc\r\ndd";
    RowLayout layout(text);
    layout.setWidth(RowLayout::NoWrap);
    EXPECT_EQ(layout.longest(), 7u);
    text.insert(1, "xxxxxxxxx");
    layout.update(1, 0, 9);
    EXPECT_EQ(layout.longest(), 10u);
    text.erase(1, 9);
    layout.update(1, 9, 0);
    EXPECT_EQ(layout.longest(), 7u);
    text += "eeeeeeeeeeee";
    layout.update(text.size() - 12, 0, 12);
    EXPECT_EQ(layout.longest(), 14u);
}

// An edit that writes many blocks of runs anew finds the longest row in the last of them too.
TEST(RowLayout, TheLongestRowIsFoundInEveryBlockAnEditWrites)
{
    const auto lines = [](int count, const char *odd, const char *even) {
        std::string text;
        for (int k = 0; k < count; ++k)
            text += std::string(k % 2 ? odd : even) + "\r\n";
        return text;
    };
    std::string text = lines(200, "a", "bb");
    RowLayout layout(text);
    layout.setWidth(RowLayout::NoWrap);
    layout.setRunsPerBlock(2);
    const std::string inserted = lines(40, "c", "dd") + std::string(20, 'e') + "\r\n";
    const std::size_t at = 100 * 7; // the start of line 200
    text.insert(at, inserted);
    layout.update(at, 0, inserted.size());
    EXPECT_EQ(layout.longest(), 20u);
    text.erase(at, inserted.size());
    layout.update(at, inserted.size(), 0);
    EXPECT_EQ(layout.longest(), 2u);
}

// Lines of one length, laid out one row at a time, are one record, as a wrapped line of digits is.
TEST(RowLayout, EquallySpacedRowsAreOneRecord)
{
    std::string lines;
    for (int i = 0; i < 10000; ++i)
        lines += "ab cd\r\n";
    for (const std::size_t width : {RowLayout::NoWrap, std::size_t(80)}) {
        RowLayout layout(lines);
        layout.setWidth(width);
        EXPECT_EQ(starts(layout), referenceStarts(lines, width)) << width;
        EXPECT_LE(layout.runCount(), 3u) << width;
    }
}

TEST(RowLayout, ALineOfDigitsCostsNoRecordPerRow)
{
    std::string text = digits(8'000'000) + "\r\n" + digits(1000) + " " + digits(1000);
    RowLayout layout(text);
    layout.setWidth(100);
    EXPECT_EQ(starts(layout), referenceStarts(text, 100));
    EXPECT_LE(layout.runCount(), 8u);
    layout.setWidth(RowLayout::NoWrap);
    EXPECT_EQ(layout.count(), 2u);
    EXPECT_EQ(layout.longest(), 8'000'000u);
}

} // namespace

namespace {

// Digits laid out from what they are, barely read, give the rows that the stored digits give, in every
// mode, and so do the pieces that edits cut them into.
TEST(RowLayout, DigitsLaidOutUnreadMatchTheStoredText)
{
    for (std::size_t width : {RowLayout::NoWrap, std::size_t(1), std::size_t(8), std::size_t(33)})
        for (std::size_t size : {0, 1, 8, 33, 66, 67, 1000, 3'000'000}) {
            std::string stored = digits(size);
            const auto source = std::make_shared<UnstoredBytes>(stored);
            PieceText pieces;
            pieces.assign(source);
            RowLayout plain(pieces);
            plain.setWidth(width);
            RowLayout read(stored);
            read.setWidth(width);
            ASSERT_EQ(starts(plain), starts(read)) << width << " " << size;
            EXPECT_EQ(plain.lineCount(), read.lineCount());
            EXPECT_EQ(plain.longest(), read.longest());
            EXPECT_EQ(plain.rowOf(size), read.rowOf(size));
            EXPECT_LE(plain.runCount(), 2u);

            for (const auto &[pos, removed, inserted] :
                 {std::tuple<std::size_t, std::size_t, std::string>{size / 2, 0, "0 \r\n"},
                  {size / 3, std::min<std::size_t>(size / 3, 5), "1"},
                  {0, 0, "1 1"}}) {
                stored.replace(pos, removed, inserted);
                pieces.replace(pos, removed, inserted);
                plain.update(pos, removed, inserted.size());
                EXPECT_EQ(starts(plain), referenceStarts(stored, width)) << width << " " << size;
            }
            EXPECT_LT(source->bytesRead, 100u) << width << " " << size;
        }
}

// Edits inside runs of tens of thousands of rows, in a text made of pieces, give the rows the rules give.
TEST(RowLayout, EditsInsideLongRunsOfPiecesMatchTheRules)
{
    std::mt19937 rng(11);
    const std::string alphabet = "0101011 \r\n";
    for (std::size_t width : {RowLayout::NoWrap, std::size_t(7), std::size_t(30)}) {
        std::string text;
        for (int k = 0; k < 30000; ++k)
            text += k % 3000 == 2999 ? "0100\r\n" : "01000001";
        text += std::string(100000, '1') + "0100 0001 " + std::string(50000, '0');
        PieceText pieces;
        pieces.assign(std::make_shared<StoredBytes>(std::make_shared<const std::string>(text)));
        RowLayout layout(pieces);
        layout.setWidth(width);
        layout.setRunsPerBlock(4);
        ASSERT_EQ(starts(layout), referenceStarts(text, width));
        for (int step = 0; step < 60; ++step) {
            const std::size_t pos = rng() % (text.size() + 1);
            const std::size_t removed = std::min<std::size_t>(rng() % 40, text.size() - pos);
            std::string inserted;
            for (std::size_t k = rng() % 6; k > 0; --k)
                inserted += alphabet[rng() % alphabet.size()];
            text.replace(pos, removed, inserted);
            pieces.replace(pos, removed, inserted);
            layout.update(pos, removed, inserted.size());
            ASSERT_EQ(starts(layout), referenceStarts(text, width)) << "width " << width << " step " << step;
            ASSERT_LE(layout.runCount(), 4 * std::size_t(step) + 40) << "width " << width;
        }
    }
}

} // namespace

namespace {

// The widest line without wrapping, in whole cells, straight from the rules.
std::size_t referenceLongest(const std::string &text, const RowLayout::Widths &widths)
{
    std::size_t longest = 0;
    for (std::size_t from = 0;;) {
        std::size_t to = text.find("\r\n", from);
        const bool last = to == std::string::npos;
        if (last)
            to = text.size();
        std::size_t used = 0, marks = 0;
        for (std::size_t k = from; k < to; ++k) {
            const auto b = static_cast<unsigned char>(text[k]);
            const bool mark = CodePage::traits(b) & CodePage::Extends;
            const bool alone =
                mark && (k == from || CodePage::isControlByte(static_cast<unsigned char>(text[k - 1])) ||
                         marks >= CodePage::MaxClusterMarks);
            used += alone ? std::max<std::size_t>(widths[b], RowLayout::Cell) : widths[b];
            marks = mark && !alone ? marks + 1 : 0;
        }
        longest = std::max(longest, (used + RowLayout::Cell - 1) / RowLayout::Cell);
        if (last)
            return longest;
        from = to + 2;
    }
}

// Widths as the text engine gives them in the Arabic set: beh a quarter cell wider, seen a half, the marks
// none, everything else a cell.
RowLayout::Widths arabicWidths()
{
    CodePage::select(CodePage::Set::Windows1256);
    RowLayout::Widths widths(256, RowLayout::Cell);
    for (int b = 0; b < 256; ++b)
        if (CodePage::traits(static_cast<std::uint8_t>(b)) & CodePage::Extends)
            widths[std::size_t(b)] = 0;
    widths[0xC8] = 80; // beh
    widths[0xD3] = 96; // seen
    return widths;
}

std::vector<std::string> rows(const std::string &text, std::size_t width, const RowLayout::Widths &widths)
{
    RowLayout layout(text);
    layout.setWidth(width, widths);
    std::vector<std::string> out;
    for (std::size_t r = 0; r < layout.count(); ++r)
        out.push_back(text.substr(layout.start(r), layout.endAfterBreak(r) - layout.start(r)));
    return out;
}

class WideRows : public testing::TestWithParam<Case>
{
protected:
    void TearDown() override { CodePage::select(CodePage::Set::Windows1252); }
};

TEST_P(WideRows, AreCutByWhatFits)
{
    const Case &c = GetParam();
    const RowLayout::Widths widths = arabicWidths();
    EXPECT_EQ(rows(c.text, c.width, widths), c.rows);
    EXPECT_EQ(referenceStarts(c.text, c.width, widths).size(), c.rows.size());
}

// 0xC8 beh, 0xD3 seen, 0xF3 a fatha (a mark); a row of 4 cells has room for 256.
INSTANTIATE_TEST_SUITE_P(
    Table, WideRows,
    testing::Values(
        Case{"wide letters wrap before the edge", "\xC8\xC8\xC8\xC8", 4, {"\xC8\xC8\xC8", "\xC8"}},
        Case{"a mark stays with its letter", "\xC8\xC8\xC8\xF3\xC8", 4, {"\xC8\xC8\xC8\xF3", "\xC8"}},
        Case{"marks take no room", "\xC8\xF3\xC8\xF3\xC8\xF3", 4, {"\xC8\xF3\xC8\xF3\xC8\xF3"}},
        Case{"after the last space that fits", "\xC8\xC8 \xC8\xC8", 4, {"\xC8\xC8 ", "\xC8\xC8"}},
        Case{"ASCII stays a cell",
             "0000\xC8"
             "0000",
             4,
             {"0000",
              "\xC8"
              "00",
              "00"}},
        Case{"a letter wider than the row still takes one", "\xD3\xD3\xD3", 1, {"\xD3", "\xD3", "\xD3"}},
        Case{"a mark after a control byte takes a cell", "\t\xF3\xF3", 1, {"\t", "\xF3\xF3"}},
        Case{"the line break ends the row as before", "\xD3\xD3\r\n\xC8", 4, {"\xD3\xD3\r\n", "\xC8"}}),
    CaseName());

// Edits, laid out incrementally with widths, give the rows a fresh layout gives, and the rules.
TEST(RowLayout, IncrementalUpdateWithWidthsMatchesFreshLayout)
{
    const RowLayout::Widths widths = arabicWidths();
    std::mt19937 rng(11);
    const std::string alphabet = "ab  \r\n10101010\xC8\xC8\xD3\xF3\xF3\t";
    for (std::size_t perBlock : {std::size_t(1024), std::size_t(3)})
        for (std::size_t width : {RowLayout::NoWrap, std::size_t(1), std::size_t(3), std::size_t(8)}) {
            std::string text;
            RowLayout layout(text);
            layout.setWidth(width, widths);
            layout.setRunsPerBlock(perBlock);
            for (int step = 0; step < 300; ++step) {
                const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
                const std::size_t removed = std::min<std::size_t>(rng() % 4, text.size() - pos);
                std::string inserted;
                for (std::size_t k = rng() % 5; k > 0; --k)
                    inserted += alphabet[rng() % alphabet.size()];
                text.replace(pos, removed, inserted);
                layout.update(pos, removed, inserted.size());
                const auto where = [&] {
                    return "blocks of " + std::to_string(perBlock) + ", width " + std::to_string(width) +
                           ", step " + std::to_string(step);
                };
                RowLayout fresh(text);
                fresh.setWidth(width, widths);
                ASSERT_EQ(starts(fresh), referenceStarts(text, width, widths))
                    << where() << testing::PrintToString(text);
                ASSERT_EQ(starts(layout), starts(fresh)) << where();
                if (width == RowLayout::NoWrap) {
                    ASSERT_EQ(layout.longest(), referenceLongest(text, widths)) << where();
                }
            }
        }
    CodePage::select(CodePage::Set::Windows1252);
}

// Without wrapping, the longest row is the widest: lines of as many bytes are one run of rows, and a line of
// wide letters among them is measured.
TEST(RowLayout, TheLongestRowIsTheWidest)
{
    const RowLayout::Widths widths = arabicWidths();
    std::string text;
    for (int k = 0; k < 20; ++k)
        text += k == 13 ? "\xD3\xD3\xD3\xD3\r\n" : "abcd\r\n";
    RowLayout layout(text);
    layout.setWidth(RowLayout::NoWrap, widths);
    EXPECT_LE(layout.runCount(), 3u);
    EXPECT_EQ(layout.longest(), 6u); // four seens of a cell and a half
    text.replace(13 * 6, 4, "\xC8\xF3\xF3\xC8");
    layout.update(13 * 6, 4, 4);
    EXPECT_EQ(layout.longest(), 4u); // two behs and their marks: two and a half cells
    CodePage::select(CodePage::Set::Windows1252);
}

// Digits in a set whose letters have widths of their own still wrap as one run of rows.
TEST(RowLayout, DigitsAmongWideLettersCostNoRecordPerRow)
{
    const RowLayout::Widths widths = arabicWidths();
    std::string text = "\xC8\xD3 " + digits(4'000'000) + " \xC8\xF3";
    PieceText pieces;
    pieces.assign(std::make_shared<StoredBytes>(std::make_shared<const std::string>(text)));
    RowLayout layout(pieces);
    layout.setWidth(100, widths);
    EXPECT_EQ(starts(layout), referenceStarts(text, 100, widths));
    EXPECT_LE(layout.runCount(), 8u);
    CodePage::select(CodePage::Set::Windows1252);
}

} // namespace
