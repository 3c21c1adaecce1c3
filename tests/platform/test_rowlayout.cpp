/*
 * Checks how text is cut into rows, by line breaks and by a width. A table compares the rows of
 * small texts with expected strings, and one test covers line counts, caret limits and row lookup.
 * The last applies random edits to one long-lived layout and compares it after each with a layout
 * built from scratch.
 */
#include "CaseName.h"
#include "RowLayout.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Cuts the text at each row's start and end, so hanging spaces and line breaks stay in the strings
// and joining the rows gives back the text.
std::vector<std::string> rows(const std::string &text, std::size_t width)
{
    RowLayout layout(text);
    layout.setWidth(width);
    std::vector<std::string> out;
    for (std::size_t r = 0; r < layout.count(); ++r)
        out.push_back(text.substr(layout.start(r), layout.end(r) - layout.start(r)));
    return out;
}

struct Case
{
    const char *name;
    std::string text;
    // Zero in the cases that expect no wrapping.
    std::size_t width;
    std::vector<std::string> rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the fields.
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
    // The rows start at offsets 0, 4, 8 and 12. Offset 4 ends the first row and starts the second;
    // rowOf gives the second.
    const std::string text = "abcdef\r\ngh\r\n";
    RowLayout layout(text);
    layout.setWidth(4);
    ASSERT_EQ(layout.count(), 4u); // "abcd", "ef\r\n", "gh\r\n", ""
    EXPECT_EQ(layout.lineCount(), 3u);
    EXPECT_EQ(layout.limit(0), 3u); // the end of a wrapped row shows on the next row
    EXPECT_EQ(layout.limit(1), 6u); // before the line break
    EXPECT_EQ(layout.rowOf(4), 1u);
    EXPECT_EQ(layout.rowOf(text.size()), 3u);
    layout.setWidth(RowLayout::NoWrap);
    EXPECT_EQ(layout.longest(), 6u);
}

// Any edit, laid out incrementally, gives the rows a fresh layout gives.
TEST(RowLayout, IncrementalUpdateMatchesFreshLayout)
{
    // The fixed seed repeats the same edits on every run, so a reported step can be reproduced.
    std::mt19937 rng(7);
    // CR and LF are drawn separately, so an edit can split a pair or join one.
    const std::string alphabet = "ab  \r\n1";
    for (std::size_t width : {RowLayout::NoWrap, std::size_t(1), std::size_t(3), std::size_t(8)}) {
        std::string text;
        RowLayout layout(text);
        layout.setWidth(width);
        for (int step = 0; step < 400; ++step) {
            const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
            const std::size_t removed = std::min<std::size_t>(rng() % 4, text.size() - pos);
            std::string inserted;
            for (std::size_t k = rng() % 5; k > 0; --k)
                inserted += alphabet[rng() % alphabet.size()];
            text.replace(pos, removed, inserted);
            // Only offsets are passed, so the string must already hold the edit when this runs.
            layout.update(pos, removed, inserted.size());
            if (step % 50 == 49)
                layout.layout(); // anew, in the storage of the layout before

            RowLayout fresh(text);
            fresh.setWidth(width);
            // Equal counts are asserted first, so the loop asks both layouts only for rows they
            // have.
            ASSERT_EQ(layout.count(), fresh.count()) << "width " << width << " step " << step;
            for (std::size_t r = 0; r < fresh.count(); ++r)
                ASSERT_EQ(layout.start(r), fresh.start(r))
                    << "width " << width << " step " << step << " row " << r;
            ASSERT_EQ(layout.longest(), fresh.longest());
        }
    }
}

} // namespace
