// The one UTF-8/UTF-16 codec: each boundary of the well-formed forms, both ways.
#include "CaseName.h"
#include "Unicode.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Table-driven tests in which a row pairs an input with its expected result, and an empty optional
// means the codec must refuse it. The UTF-8 rows run as separate parameterised tests, each putting
// the decoder, the validity check and the encoder to the same expectation. The UTF-16 rows loop
// inside single tests, so they add their name to the failure message. One UTF-16 test converts
// whole byte strings in both byte orders, the other steps through code units and encodes back what
// decoded without a gap.
struct Utf8Case
{
    const char *name;
    std::string bytes;
    std::optional<char32_t> decoded; // the first character, or none when no well-formed one begins there
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Utf8Case; without it a failing parameter is printed as raw bytes.
void PrintTo(const Utf8Case &c, std::ostream *os)
{
    *os << c.name;
}

class Utf8 : public testing::TestWithParam<Utf8Case>
{
};

// Decoding takes the whole sequence or nothing; a well-formed one encodes back to the same bytes.
TEST_P(Utf8, DecodesOnlyTheShortestFormOfAScalarValue)
{
    const Utf8Case &c = GetParam();
    std::size_t at = 0;
    EXPECT_EQ(Unicode::decodeUtf8(c.bytes, at), c.decoded);
    // The offset moves past the character on success (3 for U+0800) and stays at 0 on refusal.
    // This holds only while each decodable row is exactly one character long.
    EXPECT_EQ(at, c.decoded ? c.bytes.size() : 0u);
    EXPECT_EQ(Unicode::isUtf8(c.bytes), c.decoded.has_value());
    if (c.decoded) {
        std::string encoded;
        Unicode::appendUtf8(*c.decoded, encoded);
        EXPECT_EQ(encoded, c.bytes);
    }
}

// The overlong rows carry the largest value that fits a shorter form: C1 BF holds 0x7F, E0 9F BF
// holds 0x7FF and F0 8F BF BF holds 0xFFFF. F4 90 80 80 would be 0x110000. Names must still differ
// once punctuation has become "_", since GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8,
    testing::Values(Utf8Case{"ASCII", "A", U'A'}, Utf8Case{"U+007F", "\x7F", 0x7F},
                    Utf8Case{"U+0080, two bytes", "\xC2\x80", 0x80}, Utf8Case{"U+07FF", "\xDF\xBF", 0x7FF},
                    Utf8Case{"U+0800, three bytes", "\xE0\xA0\x80", 0x800},
                    Utf8Case{"U+D7FF before the surrogates", "\xED\x9F\xBF", 0xD7FF},
                    Utf8Case{"U+E000 after them", "\xEE\x80\x80", 0xE000},
                    Utf8Case{"U+FFFF", "\xEF\xBF\xBF", 0xFFFF},
                    Utf8Case{"U+10000, four bytes", "\xF0\x90\x80\x80", 0x10000},
                    Utf8Case{"U+1F600", "\xF0\x9F\x98\x80", 0x1F600},
                    Utf8Case{"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", 0x10FFFF},
                    Utf8Case{"overlong two bytes", "\xC1\xBF", std::nullopt},
                    Utf8Case{"overlong three bytes", "\xE0\x9F\xBF", std::nullopt},
                    Utf8Case{"overlong four bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
                    Utf8Case{"a surrogate", "\xED\xA0\x80", std::nullopt},
                    Utf8Case{"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
                    Utf8Case{"lead F5", "\xF5\x80\x80\x80", std::nullopt},
                    Utf8Case{"a continuation byte alone", "\x80", std::nullopt},
                    Utf8Case{"cut short", "\xE2\x82", std::nullopt},
                    Utf8Case{"a third byte that does not continue", "\xE2\x82\x41", std::nullopt},
                    Utf8Case{"a fourth byte that does not continue", "\xF0\x9F\x98\xC0", std::nullopt}),
    CaseName());

struct Utf16Case
{
    const char *name;
    // Bytes rather than char16_t, so that a row can hold an odd count.
    std::string units; // little-endian
    std::optional<std::string> utf8;
};

TEST(Unicode, Utf16BecomesUtf8)
{
    // Rows containing a zero byte give their length, because a std::string made from a bare
    // literal ends at the first zero.
    const Utf16Case cases[] = {
        {"ASCII", std::string("A\0", 2), "A"},
        {"U+00F6", std::string("\xF6\0", 2), "\xC3\xB6"},
        {"U+FFFF", "\xFF\xFF", "\xEF\xBF\xBF"},
        {"a pair for U+10000", std::string("\x00\xD8\x00\xDC", 4), "\xF0\x90\x80\x80"},
        {"a pair for U+10FFFF", "\xFF\xDB\xFF\xDF", "\xF4\x8F\xBF\xBF"},
        {"a low surrogate first", std::string("\x00\xDC\x00\xD8", 4), std::nullopt},
        {"a high surrogate alone", std::string("\x00\xD8\x41\0", 4), std::nullopt},
        {"a high surrogate at the end", std::string("\x00\xD8", 2), std::nullopt},
        {"a high surrogate at the end of a longer text", std::string(40, 'A') + std::string("\x00\xD8", 2),
         std::nullopt},
        {"an odd count", "A", std::nullopt},
    };
    for (const Utf16Case &c : cases) {
        EXPECT_EQ(Unicode::utf16ToUtf8(c.units, false), c.utf8) << c.name;
        std::string bigEndian = c.units;
        // The bound leaves an unpaired last byte where it is, so the odd-count row stays odd.
        for (std::size_t i = 0; i + 1 < bigEndian.size(); i += 2)
            std::swap(bigEndian[i], bigEndian[i + 1]);
        EXPECT_EQ(Unicode::utf16ToUtf8(bigEndian, true), c.utf8) << c.name << " (big-endian)";
    }
}

// Unit by unit, as a platform's UTF-16 text (the Windows clipboard) is read: a pair is one character, a
// surrogate without its pair is none and takes its one unit, so what follows it is read as it is; each
// character encodes back to its units.
TEST(Unicode, Utf16UnitsAndBack)
{
    struct Case
    {
        const char *name;
        std::u16string units;
        // One entry for each decoding step, not for each unit.
        std::vector<std::optional<char32_t>> characters;
    };
    // Literals are split before "b" and "A" because a hex escape would swallow them as further
    // digits. In the last row D800 stands alone, then D801 DC01 gives 0x10000 + (1 << 10) + 1 =
    // 0x10401.
    const Case cases[] = {
        {"ASCII and U+FFFF", u"A\xFFFF", {U'A', 0xFFFF}},
        {"a pair for U+10000", u"\xD800\xDC00", {0x10000}},
        {"a pair for U+1F600 between letters",
         u"a\xD83D\xDE00"
         u"b",
         {U'a', 0x1F600, U'b'}},
        {"a pair for U+10FFFF", u"\xDBFF\xDFFF", {0x10FFFF}},
        {"a low surrogate first", u"\xDC00\xD800", {std::nullopt, std::nullopt}},
        {"a high surrogate before a letter",
         u"\xD800"
         u"A",
         {std::nullopt, U'A'}},
        {"a high surrogate at the end", u"A\xDBFF", {U'A', std::nullopt}},
        {"two high surrogates, then a low one", u"\xD800\xD801\xDC01", {std::nullopt, 0x10401}},
    };
    for (const Case &c : cases) {
        const auto unit = [&](std::size_t k) { return char32_t(c.units[k]); };
        std::vector<std::optional<char32_t>> decoded;
        // No increment here: decodeUtf16 advances i itself, by one unit even when it returns none,
        // or the loop would not end.
        for (std::size_t i = 0; i < c.units.size();)
            decoded.push_back(Unicode::decodeUtf16(unit, c.units.size(), i));
        EXPECT_EQ(decoded, c.characters) << c.name;
        // A none has no character to encode, and dereferencing it would be undefined.
        if (std::find(decoded.begin(), decoded.end(), std::nullopt) == decoded.end()) {
            std::u16string encoded;
            for (const std::optional<char32_t> character : decoded)
                Unicode::appendUtf16(*character, [&](char16_t u) { encoded += u; });
            EXPECT_EQ(encoded, c.units) << c.name;
        }
    }
}

} // namespace
