/*
 * Checks replaceLinesIn, which replaces many lines in one pass, against a plain model that
 * replaces them singly and lays the text out anew each time. Both get the same lines and width,
 * and must agree on the text and on how many lines were replaced. The range reported back is
 * checked against a copy of the old text.
 */
#include "LineReplacement.h"
#include "RowLayout.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace {

// Replacing the lines one after another, each time in a fresh layout of the text as it then is.
std::size_t oneByOne(std::string &text, std::size_t width, const std::vector<LineReplacement> &lines)
{
    std::size_t count = 0;
    for (const LineReplacement &r : lines) {
        RowLayout layout(text);
        layout.setWidth(width);
        // Earlier replacements can shorten the text, so a line that existed at the start may be
        // gone by its turn. It is skipped and not counted.
        if (r.line >= layout.lineCount())
            continue;
        const std::size_t start = layout.start(r.line);
        // The range stops before the line break, so the break stays unless the new bytes change
        // what surrounds it.
        text.replace(start, layout.endBeforeBreak(r.line) - start, r.bytes);
        ++count;
    }
    return count;
}

std::string randomBytes(std::mt19937 &random, std::size_t maxLength)
{
    // CR and LF are drawn separately, so pairs and lone ones both occur, and a replacement can
    // complete or split a pair at its edge.
    static constexpr char alphabet[] = {'0', '1', '1', ' ', 'a', '\r', '\n', '0'};
    std::string s(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), ' ');
    for (char &c : s)
        c = alphabet[random() % sizeof alphabet];
    return s;
}

} // namespace

TEST(replaceLines, GivesWhatReplacingOneByOneGives)
{
    // A fixed seed makes every run draw the same cases, so the round number in a message
    // identifies one.
    std::mt19937 random(20261215);
    for (int round = 0; round < 8000; ++round) {
        const std::size_t widths[] = {RowLayout::NoWrap, 1, 2, 3, 5, 8, 29};
        const std::size_t width = widths[random() % std::size(widths)];
        std::string text = randomBytes(random, round % 10 == 0 ? 3000 : 300);
        // A set gives the line numbers in ascending order and without duplicates. Numbers up to 59
        // often lie past the end of a short text.
        std::set<std::size_t> chosen;
        const std::size_t n = random() % 8;
        for (std::size_t i = 0; i < n; ++i)
            chosen.insert(random() % 60);
        // All values exist before the lines are built from them, so the vector does not grow and
        // move its strings meanwhile.
        std::vector<std::string> values;
        for (std::size_t i = 0; i < chosen.size(); ++i)
            values.push_back(randomBytes(random, round % 3 == 0 ? 70 : 12));
        std::vector<LineReplacement> lines;
        std::size_t k = 0;
        for (const std::size_t line : chosen)
            lines.push_back({line, values[k++]});

        std::string expected = text;
        const std::size_t expectedCount = oneByOne(expected, width, lines);
        RowLayout layout(text);
        layout.setWidth(width);
        const std::string before = text;
        // The last argument is drawn at random, zero included, and must not change the result.
        const std::size_t steps[] = {0, 1, 2, 3, 7, 64};
        const LinesReplaced done = replaceLinesIn(text, layout, lines, steps[random() % std::size(steps)]);
        ASSERT_EQ(text, expected) << "round " << round << " width " << width;
        ASSERT_EQ(done.count, expectedCount) << "round " << round;
        // What the caller tells the layout: only [from, from + removed) gave way to `inserted` bytes.
        ASSERT_EQ(before.substr(0, done.from), text.substr(0, done.from)) << "round " << round;
        ASSERT_EQ(before.substr(done.from + done.removed), text.substr(done.from + done.inserted))
            << "round " << round;
    }
}

TEST(replaceLines, ManyLinesOfAWrappedLineOfDigits)
{
    // The digits a Convert leaves, wrapped at 29 cells: every row a line.
    std::string text(29 * 1000, '1');
    std::vector<LineReplacement> lines;
    // Even rows get 40 digits and odd ones a single letter. In rows of 29 that is 11 bytes more,
    // then 28 fewer, so each pair shortens the text by 17.
    for (std::size_t i = 0; i < 1000; i += 3)
        lines.push_back({i, i % 2 ? "Z" : "0123456789012345678901234567890123456789"});
    std::string expected = text;
    const std::size_t count = oneByOne(expected, 29, lines);
    RowLayout layout(text);
    layout.setWidth(29);
    const LinesReplaced done = replaceLinesIn(text, layout, lines);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(done.count, count);
    EXPECT_LT(count, lines.size()); // the short ones pull later lines up past the end
    EXPECT_EQ(done.from, 0u);
}
