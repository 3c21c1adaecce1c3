/*
 * Checks that the platform conversions rewrite line breaks as the shared cases say, while the
 * plain conversions leave them alone.
 */
#include "ByteText.h"
#include "LineBreakCases.h"

#include <gtest/gtest.h>

TEST(ByteText, LineBreaksOut)
{
    for (const LineBreakCase &c : LineBreaksOut) {
        EXPECT_EQ(ByteText::toPlatformText(c.from), QString::fromLatin1(c.to.data(), qsizetype(c.to.size())))
            << c.what;
        // Inside the areas a line break is two characters, CR and LF.
        EXPECT_EQ(ByteText::toText(c.from), QString::fromLatin1(c.from.data(), qsizetype(c.from.size())))
            << c.what;
    }
}

TEST(ByteText, LineBreaksIn)
{
    for (const LineBreakCase &c : LineBreaksIn) {
        const QString text = QString::fromLatin1(c.from.data(), qsizetype(c.from.size()));
        EXPECT_EQ(ByteText::fromPlatformText(text), c.to) << c.what;
        // The plain conversion has to return the very bytes the text was made from, with no line
        // break rewritten.
        EXPECT_EQ(ByteText::toBytes(text), c.from) << c.what;
    }
}
