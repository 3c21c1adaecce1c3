/*
 * Checks the conversion of bytes to text of 0 and 1, eight digits to a byte, and back. Two tables
 * of rows run through both forms of convertText, the one that returns its result and the one that
 * fills a string already in use; the decoding rows go through decodeDigits directly as well. Tests
 * with longer input then hold one way of converting against another: whole against byte by byte,
 * unspaced against spaced, a stretch against the stored digits. The last tests go there and back,
 * without zero bytes, because decoding drops them.
 */
#include "CaseName.h"
#include "Conversion.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct Case
{
    // Becomes part of the test's name through CaseName, so two rows of a table must still differ
    // once spaces and signs are "_".
    const char *name;
    ByteString input;
    ByteString expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of Case.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const ByteString StartupText = "(put your text/binary here)\r\n";

// Serves the table only, whose tests run as Table/Encode; the plain TEST(Encode, ...) cases below
// do not use this fixture.
class Encode : public testing::TestWithParam<Case>
{
};

TEST_P(Encode, GivesEightDigitsPerByte)
{
    EXPECT_EQ(convertText(KindText, GetParam().input), GetParam().expected);
    // Filled beforehand, so that appending to the output instead of replacing it would show.
    ByteString out = "stale content";
    convertText(KindText, GetParam().input, out);
    EXPECT_EQ(out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Encode,
    testing::Values(Case{"A", "A", "01000001"}, Case{"Hi", "Hi", "0100100001101001"},
                    Case{"line break is two bytes", "A\r\nB", "01000001000011010000101001000010"},
                    Case{"empty", "", ""}, Case{"zero byte", ByteString(1, '\0'), "00000000"},
                    Case{"top bit first", "\xFF\x80\x01", "111111111000000000000001"},
                    Case{"space is a byte too", " ", "00100000"}),
    CaseName());

TEST(Encode, LongInputMatchesBytewiseEncoding)
{
    // Long inputs take the wide path; every byte value, at every offset within a block, must come out as
    // it does alone.
    ByteString text;
    for (int round = 0; round < 3; ++round)
        for (int v = 0; v < 256; ++v)
            text += static_cast<char>((v * 7 + round) & 0xFF);
    // The rounds give 768 bytes; these four more leave a remainder after blocks of 8, 16 or 32
    // bytes.
    text += "tail";
    ByteString expected;
    for (char c : text)
        expected += encodeDigits(ByteString(1, c));
    EXPECT_EQ(encodeDigits(text), expected);
}

TEST(Encode, StartupTextGives232Digits)
{
    EXPECT_EQ(StartupText.size(), 29u);
    EXPECT_EQ(encodeDigits(StartupText).size(), 232u);
}

struct DecodeCase
{
    const char *name;
    int kind;
    ByteString input;
    // nullopt means the input is refused; an empty string means it was accepted and gave no bytes.
    std::optional<ByteString> expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Decode : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(Decode, ReadsGroupsOfEight)
{
    const auto &c = GetParam();
    EXPECT_EQ(decodeDigits(c.input), c.expected);
    // convertText gives an empty result for refused input too, so only decodeDigits tells the two
    // apart.
    EXPECT_EQ(convertText(c.kind, c.input), c.expected.value_or(ByteString{}));
    ByteString out = "stale content that is longer than any result here";
    convertText(c.kind, c.input, out);
    EXPECT_EQ(out, c.expected.value_or(ByteString{}));
}

using std::nullopt;

// Only spaces are taken out, and what is left must be a multiple of eight long: the tab makes 17
// characters, so that row is refused. Any character but "1" then counts as a zero bit: "x1abc11z"
// reads as 01000110, which is "F".
INSTANTIATE_TEST_SUITE_P(
    Table, Decode,
    testing::Values(DecodeCase{"Hi", KindBinary, "0100100001101001", "Hi"},
                    DecodeCase{"one space between groups", KindBinary, "01001000 01101001", "Hi"},
                    DecodeCase{"every space removed", KindBinary, "01001000 01101001 00100001", "Hi!"},
                    DecodeCase{"spaces anywhere", KindBinary, "  0 1001000011 0100 1   ", "Hi"},
                    DecodeCase{"seven digits", KindBinary, "0100100", nullopt},
                    DecodeCase{"trailing line break counts", KindBinary, "0100100001101001\r\n", nullopt},
                    DecodeCase{"line break between groups counts", KindBinary, "01001000\r\n01101001",
                               nullopt},
                    DecodeCase{"tab is not removed", KindBinary, "01001000\t01101001", nullopt},
                    DecodeCase{"zero group adds nothing", KindBinary, "010010000000000001101001", "Hi"},
                    DecodeCase{"only zero groups", KindBinary, "0000000000000000", ""},
                    DecodeCase{"digit 2 is a zero bit", KindBinary, "21000001", "A"},
                    DecodeCase{"letters are zero bits", KindBinary, "x1abc11z", "F"},
                    DecodeCase{"CR LF out", KindBinary, "0000110100001010", "\r\n"},
                    DecodeCase{"lone LF out", KindBinary, "00001010", "\n"},
                    DecodeCase{"high byte", KindBinary, "11111111 10000000", "\xFF\x80"},
                    DecodeCase{"empty", KindBinary, "", ""}, DecodeCase{"only spaces", KindBinary, "   ", ""},
                    DecodeCase{"no kind decodes", -1, "0100100001101001", "Hi"},
                    DecodeCase{"no kind, bad length", -1, "0", nullopt}),
    CaseName());

TEST(Decode, LongInputTakesBothPathsAlike)
{
    // The fast path (no spaces) and the general one must agree on every group value.
    ByteString digits, spaced;
    for (int v = 0; v < 256; ++v) {
        const ByteString group = encodeDigits(ByteString(1, static_cast<char>(v)));
        digits += group;
        spaced += group + ' ';
    }
    const auto fast = decodeDigits(digits);
    ASSERT_TRUE(fast.has_value());
    // 256 groups give 255 bytes, since the group for zero adds nothing.
    EXPECT_EQ(fast->size(), 255u);
    EXPECT_EQ(decodeDigits(spaced), fast);
}

TEST(EncodeInto, ReusesStorageThatFitsAndGivesBackWhatIsFarTooLarge)
{
    const ByteString text(1000, 'Z');
    const ByteString expected = encodeDigits(text);

    ByteString previous = encodeDigits(text); // converting the same text again
    // An unchanged address after the call shows that the 8000 digits went into the storage already
    // there.
    const char *storage = previous.data();
    encodeDigits(text, previous);
    EXPECT_EQ(previous, expected);
    EXPECT_EQ(previous.data(), storage);

    ByteString shorter = "01";
    shorter.reserve(expected.size() + 100); // grows within its storage
    // Taken after reserve, which may itself move the bytes.
    storage = shorter.data();
    encodeDigits(text, shorter);
    EXPECT_EQ(shorter, expected);
    EXPECT_EQ(shorter.data(), storage);

    ByteString huge(std::size_t{16} << 20, '1');
    encodeDigits(text, huge);
    EXPECT_EQ(huge, expected);
    EXPECT_LT(huge.capacity(), std::size_t{2} << 20);

    ByteString self = text; // the input is a view of the output's own bytes
    // With room for all 8000 digits nothing needs to move, so input and output really overlap:
    // writing the first byte's digits in place would overwrite the next seven bytes before they
    // are read.
    self.reserve(expected.size());
    encodeDigits(self, self);
    EXPECT_EQ(self, expected);
}

// Any stretch of the digits, read without storing them, is that stretch of the stored digits: partial bytes
// at either end, whole bytes in between (past the vector width), nothing, and the whole.
TEST(Encode, AnyStretchReadsAsTheStoredDigits)
{
    std::string input;
    for (int k = 0; k < 300; ++k)
        input += char(k * 37 + 11);
    const std::string digits = encodeDigits(input);
    // 0 and 8 start on a byte, the others inside one (1003 is digit 3 of byte 125), and the last
    // position is the end, where nothing is left to read.
    for (std::size_t pos : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(13),
                            std::size_t(1003), digits.size()})
        for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(8),
                                  std::size_t(9), std::size_t(200), std::size_t(1500), digits.size()}) {
            // Cut to what remains, as substr does: 1500 digits from 1003 become 1397 of the 2400.
            const std::size_t n = std::min(count, digits.size() - pos);
            // "?" is no digit, so a position left unwritten shows in the comparison.
            std::string out(n, '?');
            encodedDigitsAt(input, pos, n, out.data());
            ASSERT_EQ(out, digits.substr(pos, n)) << pos << " " << count;
        }
}

TEST(RoundTrip, EveryNonZeroByte)
{
    for (int v = 1; v < 256; ++v) {
        const ByteString text(1, static_cast<char>(v));
        EXPECT_EQ(decodeDigits(encodeDigits(text)), text) << "byte " << v;
    }
}

TEST(RoundTrip, RandomTextsWithoutZeroBytes)
{
    std::mt19937 rng(20261215);
    // Bytes start at 1 because a zero would not come back; length 0 lets the empty text occur. The
    // type is int because the distribution is not defined for char.
    std::uniform_int_distribution<int> byte(1, 255), length(0, 300);
    for (int round = 0; round < 200; ++round) {
        ByteString text(static_cast<std::size_t>(length(rng)), '\0');
        for (char &c : text)
            c = static_cast<char>(byte(rng));
        EXPECT_EQ(decodeDigits(encodeDigits(text)), text);
    }
}

} // namespace
