/*
 * Runs the shared line-break tables through ClipboardText, one table for each direction.
 */
#include "ClipboardText.h"
#include "LineBreakCases.h"

#include <gtest/gtest.h>
#include <string>

TEST(ClipboardText, LineBreaksOut)
{
    for (const LineBreakCase &c : LineBreaksOut)
        EXPECT_EQ(ClipboardText::fromBytes(c.from), c.to) << c.what;
}

TEST(ClipboardText, LineBreaksIn)
{
    for (const LineBreakCase &c : LineBreaksIn) {
        EXPECT_EQ(ClipboardText::toBytes(c.from), c.to) << c.what;
        // The temporary may bind to another overload, which must give the same text.
        EXPECT_EQ(ClipboardText::toBytes(std::string(c.from)), c.to) << c.what << " (taken over)";
    }
}
