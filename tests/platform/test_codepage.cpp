/*
 * Checks the code page mapping in both directions: each byte must give a distinct character that
 * maps back to it, and characters without a byte must become a question mark.
 */
#include "CodePage.h"

#include <gtest/gtest.h>
#include <set>

TEST(CodePage, EveryByteRoundTripsThroughItsOwnCharacter)
{
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char16_t c = CodePage::toChar(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(seen.insert(c).second) << "two bytes share character " << int(c);
        EXPECT_TRUE(CodePage::contains(c));
        EXPECT_EQ(CodePage::toByte(c), b);
    }
}

TEST(CodePage, KnownCharacters)
{
    EXPECT_EQ(CodePage::toChar(0x41), u'A');
    EXPECT_EQ(CodePage::toChar(0x80), u'\u20AC');
    EXPECT_EQ(CodePage::toChar(0x9F), u'\u0178');
    EXPECT_EQ(CodePage::toChar(0xA0), u'\u00A0');
    EXPECT_EQ(CodePage::toChar(0xFF), u'\u00FF');
    // These bytes map to the code point of equal value, which keeps all 256 characters distinct.
    for (std::uint8_t unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(CodePage::toChar(unassigned), char16_t(unassigned));
    EXPECT_EQ(CodePage::toByte(U'\u2122'), 0x99);
}

TEST(CodePage, OutsideCharactersBecomeQuestionMark)
{
    // U+0080 is outside because byte 0x80 already stands for U+20AC.
    for (char32_t c : {U'\u0080', U'\u0085', U'\u0100', U'\u20AD', U'\u4E2D', U'\U0001F600', U'\uFFFD'}) {
        EXPECT_FALSE(CodePage::contains(c));
        EXPECT_EQ(CodePage::toByte(c), '?');
    }
}
