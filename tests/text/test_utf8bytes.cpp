/*
 * Runs the shared line break cases through the conversion between bytes and UTF-8 in both
 * directions, adding each case's description to a failure.
 */
#include "LineBreakCases.h"
#include "Utf8Bytes.h"

#include <gtest/gtest.h>
#include <string>

TEST(Utf8Bytes, LineBreaksOut)
{
    for (const LineBreakCase &c : LineBreaksOut)
        EXPECT_EQ(Utf8Bytes::fromBytes(c.from), c.to) << c.what;
}

TEST(Utf8Bytes, LineBreaksIn)
{
    for (const LineBreakCase &c : LineBreaksIn) {
        EXPECT_EQ(Utf8Bytes::toBytes(c.from), c.to) << c.what;
        EXPECT_EQ(Utf8Bytes::toBytes(std::string(c.from)), c.to) << c.what << " (taken over)";
    }
}
