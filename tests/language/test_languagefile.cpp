#include "CaseName.h"
#include "LanguageFile.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    // A std::string rather than a pointer, because some rows hold NUL bytes in the middle of the
    // file.
    std::string file;
    const char *section;
    const char *key;
    std::string expected; // "<none>" is the fallback
};

// GoogleTest finds this overload through the namespace of Case, so it has to stay beside the type;
// without it a failing row would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class Lookup : public testing::TestWithParam<Case>
{
};

TEST_P(Lookup, FollowsTheReadingRules)
{
    const Case &c = GetParam();
    // No fold is passed, so the rows also fix the default one, which ignores the case of ASCII
    // letters. The fallback is not empty, which lets the "k=" row tell an empty value from a
    // missing key.
    EXPECT_EQ(LanguageFile(c.file).lookup(c.section, c.key, "<none>"), c.expected);
}

// Ends with its own line break so that entries can be appended directly.
const std::string S = "[frmMain]\r\n";

// ASCII text as UTF-16 code units, without a mark.
std::string utf16(const std::string &ascii, bool bigEndian)
{
    std::string out;
    // The braces build a two-character string that includes the NUL: 'k' becomes 6B 00 in
    // little-endian order and 00 6B in big-endian. With parentheses, '\0' would be taken as a
    // count of zero and the string would be empty.
    for (const char c : ascii)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// Rows with an embedded NUL pass an explicit length, since a plain literal would stop there:
// "a=1\0b=2\r\n" is 9 bytes. Surrogate pairs are worked out as 0x10000 + (high - 0xD800) * 0x400 +
// (low - 0xDC00): the bytes 34 D8 1E DD are D834 DD1E, which gives U+1D11E. The pairs for U+10000
// and U+10FFFF are the two ends of that range.
INSTANTIATE_TEST_SUITE_P(
    Table, Lookup,
    testing::Values(
        Case{"plain entry", S + "frmMain.Button1.Caption=Go\r\n", "frmMain", "frmMain.Button1.Caption", "Go"},
        Case{"section and key ignore case", "[FRMMAIN]\r\nFRMMAIN.BUTTON1.CAPTION=Go\r\n", "frmMain",
             "frmMain.Button1.Caption", "Go"},
        Case{"space before = belongs to the key", S + "frmMain.Button1.Caption = Go\r\n", "frmMain",
             "frmMain.Button1.Caption", "<none>"},
        Case{"space after = belongs to the value", S + "k= Go \r\n", "frmMain", "k", " Go "},
        Case{"indented [ is no section", "[a]\r\n [frmMain]\r\nk=v\r\n", "frmMain", "k", "<none>"},
        Case{"indented [ line belongs to the section before", "[a]\r\n [frmMain]=x\r\n", "a", " [frmMain]",
             "x"},
        Case{"spaces kept in section names", "[ frmMain ]\r\nk=v\r\n", "frmMain", "k", "<none>"},
        Case{"empty value", S + "k=\r\n", "frmMain", "k", ""},
        Case{"value holds =", S + "k=a=b==c\r\n", "frmMain", "k", "a=b==c"},
        Case{"entry before first section ignored", "k=v\r\n" + S, "frmMain", "k", "<none>"},
        Case{"first of repeated sections", S + "k=first\r\n" + S + "k=second\r\nonly=2\r\n", "frmMain", "k",
             "first"},
        Case{"repeated section never consulted", S + "k=first\r\n" + S + "only=2\r\n", "frmMain", "only",
             "<none>"},
        Case{"first of repeated keys", S + "k=1\r\nK=2\r\n", "frmMain", "k", "1"},
        Case{"line without = never found", S + "k\r\n", "frmMain", "k", "<none>"},
        Case{"comment line", S + ";k=v\r\n", "frmMain", ";k", "<none>"},
        Case{"comment only at the first character", S + " ;k=v\r\n", "frmMain", " ;k", "v"},
        Case{"NUL ends the text", S + std::string("a=1\0b=2\r\n", 9), "frmMain", "b", "<none>"},
        Case{"text before NUL is read", S + std::string("a=1\0b=2\r\n", 9), "frmMain", "a", "1"},
        Case{"CR-only file", "[frmMain]\rk=v\rm=w", "frmMain", "m", "w"},
        Case{"LF-only file", "[frmMain]\nk=v\nm=w\n", "frmMain", "k", "v"},
        Case{"LF CR is two breaks", "[frmMain]\n\rk=v", "frmMain", "k", "v"},
        Case{"UTF-8 mark: first section read", "\xEF\xBB\xBF" + S + "k=Sch\xC3\xB6n\r\n", "frmMain", "k",
             "Sch\xC3\xB6n"},
        Case{"UTF-16 LE mark", "\xFF\xFE" + utf16(S + "k=v\r\n", false), "frmMain", "k", "v"},
        Case{"UTF-16 BE mark", "\xFE\xFF" + utf16(S + "k=v\r\n", true), "frmMain", "k", "v"},
        Case{"UTF-16 letters become UTF-8",
             "\xFF\xFE" + utf16(S + "k=", false) + std::string("\xF6\x00\x10\x04\x34\xD8\x1E\xDD", 8),
             "frmMain", "k", "\xC3\xB6\xD0\x90\xF0\x9D\x84\x9E"}, // ö, А, a musical G clef
        Case{"UTF-16 pair for U+10FFFF", "\xFF\xFE" + utf16(S + "k=", false) + "\xFF\xDB\xFF\xDF", "frmMain",
             "k", "\xF4\x8F\xBF\xBF"},
        Case{"UTF-16 BE pair for U+10000",
             "\xFE\xFF" + utf16(S + "k=", true) + std::string("\xD8\x00\xDC\x00", 4), "frmMain", "k",
             "\xF0\x90\x80\x80"},
        Case{"UTF-8 mark: a four-byte letter", "\xEF\xBB\xBF" + S + "k=\xF0\x9F\x98\x80\r\n", "frmMain", "k",
             "\xF0\x9F\x98\x80"},
        Case{"UTF-8 mark: U+10FFFF", "\xEF\xBB\xBF" + S + "k=\xF4\x8F\xBF\xBF", "frmMain", "k",
             "\xF4\x8F\xBF\xBF"},
        Case{"UTF-16 NUL ends the text", "\xFF\xFE" + utf16(S + std::string("a=1\0b=2", 7), false), "frmMain",
             "b", "<none>"},
        Case{"a mark only at the start", S + "\xEF\xBB\xBFk=v\r\n", "frmMain", "\xEF\xBB\xBFk", "v"},
        Case{"no mark: UTF-8 bytes are code-page characters", S + "k=Sch\xC3\xB6n\r\n", "frmMain", "k",
             "Sch\xC3\xB6n"},
        Case{"missing section", S + "k=v\r\n", "other", "k", "<none>"},
        Case{"empty file", "", "frmMain", "k", "<none>"},
        Case{"empty section name", "[]\r\nk=v\r\n", "", "k", "v"},
        Case{"8-bit bytes kept", S + "k=Sch\xF6n \x80\r\n", "frmMain", "k", "Sch\xF6n \x80"}),
    CaseName());

TEST(LanguageFile, FoldIsTheCallersComparison)
{
    // A fold that keeps case makes names case-sensitive.
    const LanguageFile exact("[S]\r\nKey=v\r\n", [](std::string_view s) { return std::string(s); });
    // The first lookup shows that the entry is there, so the two fallbacks after it come from case
    // alone, once in the section and once in the key.
    EXPECT_EQ(exact.lookup("S", "Key", "-"), "v");
    EXPECT_EQ(exact.lookup("s", "Key", "-"), "-");
    EXPECT_EQ(exact.lookup("S", "key", "-"), "-");
}

TEST(LanguageFile, EncodingByTheMark)
{
    struct Marked
    {
        const char *name;
        std::string bytes;
        // UTF-16 files are expected to report Utf8, because their text is converted on reading.
        LanguageFile::Encoding encoding;
        // False when the bytes after a mark are malformed for the encoding it announces; the rows
        // without a mark are text even with a lone F6.
        bool isText;
    };
    using enum LanguageFile::Encoding;
    // The malformed UTF-8 rows each break one rule: C0 AF is a two-byte form of "/", ED A0 80
    // would be U+D800, F4 90 80 80 would be U+110000, and E2 82 lacks its third byte.
    const Marked cases[] = {
        {"no mark", "[a]\r\nk=\xF6\r\n", CodePage, true},
        {"no mark, valid UTF-8", "[a]\r\nk=\xC3\xB6\r\n", CodePage, true},
        {"UTF-8 mark", "\xEF\xBB\xBF[a]\r\nk=\xC3\xB6\r\n", Utf8, true},
        {"UTF-8 mark, empty", "\xEF\xBB\xBF", Utf8, true},
        {"UTF-8 mark, a code-page byte", "\xEF\xBB\xBF[a]\r\nk=\xF6\r\n", Utf8, false},
        {"UTF-8 mark, an overlong form", "\xEF\xBB\xBFk=\xC0\xAF", Utf8, false},
        {"UTF-8 mark, a surrogate", "\xEF\xBB\xBFk=\xED\xA0\x80", Utf8, false},
        {"UTF-8 mark, past U+10FFFF", "\xEF\xBB\xBFk=\xF4\x90\x80\x80", Utf8, false},
        {"UTF-8 mark, cut short", "\xEF\xBB\xBFk=\xE2\x82", Utf8, false},
        {"UTF-8 mark, four bytes", "\xEF\xBB\xBF[a]\r\nk=\xF0\x9F\x98\x80", Utf8, true},
        {"UTF-8 mark, four bytes cut short", "\xEF\xBB\xBF[a]\r\nk=\xF0\x9F\x98", Utf8, false},
        {"UTF-16 LE", "\xFF\xFE" + utf16("[a]", false), Utf8, true},
        {"UTF-16 LE, odd count", "\xFF\xFE" + utf16("[a]", false) + "x", Utf8, false},
        {"UTF-16 LE, high surrogate alone", "\xFF\xFE" + utf16("k=", false) + std::string("\x34\xD8k\0", 4),
         Utf8, false},
        {"UTF-16 LE, high surrogate at the end", "\xFF\xFE" + utf16("k=", false) + "\x34\xD8", Utf8, false},
        {"UTF-16 BE, low surrogate first", "\xFE\xFF" + utf16("k=", true) + "\xDD\x1E", Utf8, false},
    };
    for (const Marked &c : cases) {
        const LanguageFile file(c.bytes);
        EXPECT_EQ(file.encoding(), c.encoding) << c.name;
        EXPECT_EQ(file.isText(), c.isText) << c.name;
        if (!c.isText) {
            // A malformed file lists nothing, even where a section and key can be made out: the
            // row with a code-page byte has [a] and k, yet no key comes back.
            EXPECT_TRUE(file.keys("a").empty()) << c.name;
        }
    }
}

TEST(LanguageFile, EachEncodingItsOwnFold)
{
    const auto upper = [](std::string_view s) {
        // The cast matters because toupper is undefined for negative values, which a plain char
        // may hold.
        std::string out(s);
        for (char &c : out)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    const auto exact = [](std::string_view s) { return std::string(s); };
    // The code-page fold ignores case; the Unicode one does not, so only the marked file tells them apart.
    const LanguageFile plain("[S]\r\nKey=v\r\n", upper, exact);
    const LanguageFile marked("\xEF\xBB\xBF[S]\r\nKey=v\r\n", upper, exact);
    EXPECT_EQ(plain.lookup("s", "key", "-"), "v");
    EXPECT_EQ(marked.lookup("s", "key", "-"), "-");
    // Shows that the marked file was read properly, so the "-" just above is due to the exact fold
    // and not to a lost entry.
    EXPECT_EQ(marked.lookup("S", "Key", "-"), "v");
}

TEST(LanguageFile, KeysOfFirstSectionInOrder)
{
    const LanguageFile file("[a]\r\nx=1\r\nY=2\r\nx=3\r\nnoequals\r\n[A]\r\nz=4\r\n");
    // Asking for "A" finds [a] through the default fold. Keys keep the file's spelling and their
    // repeats, the line without "=" is left out, and z is absent because it stands in the second
    // section of that name.
    EXPECT_EQ(file.keys("A"), (std::vector<std::string>{"x", "Y", "x"}));
    EXPECT_TRUE(file.keys("b").empty());
}

} // namespace

namespace {

// What a reader keeps changes no lookup of what it keeps, and keeps nothing else.
struct KeepCase
{
    const char *name;
    std::string file;
    const char *key;
    const char *expected; // "<none>": not there (or not kept)
};

void PrintTo(const KeepCase &c, std::ostream *os)
{
    *os << c.name;
}

class Keeping : public testing::TestWithParam<KeepCase>
{
};

TEST_P(Keeping, KeepsWhatIsAskedForAsItWouldBeFound)
{
    const KeepCase &c = GetParam();
    LanguageFile::Keep keep;
    keep.sections = {"frmMain"};
    keep.keys = {"frmMain.Caption", "frmMain.Button1.Caption"};
    // A prefix, which the file's key must complete with a decimal index and "]". The table expects
    // lines[0] and lines[12] to be kept, but not lines[01], lines[], lines[1a] or an unclosed
    // lines[1.
    keep.numbered = {"frmMain.memInput.lines["};
    // Leaves room for an index after the 23-character prefix; the rows for overlong names use 41
    // characters, one past this limit.
    keep.longestName = 40;
    const LanguageFile kept(c.file, {}, {}, keep);
    EXPECT_EQ(kept.lookup("frmMain", c.key, "<none>"), c.expected);
    const std::vector<std::string> keys = kept.keys("frmMain");
    if (std::string(c.expected) == "<none>") {
        // A key that was dropped must be missing from the list too, not just from lookups. The
        // whole file is not consulted here, since it may well hold the key, as with frmMain.Other.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), std::string(c.key)), 0) << "not kept";
    } else {
        // Whatever is kept is what the whole file gives.
        EXPECT_EQ(LanguageFile(c.file).lookup("frmMain", c.key, "<none>"), c.expected);
    }
}

// Filtering must not change which entry wins. A first [frmMain] with nothing worth keeping still
// hides a later one, and a section name too long to keep still closes the section before it, so
// the Caption after it does not fall into frmMain.
INSTANTIATE_TEST_SUITE_P(
    Table, Keeping,
    testing::Values(
        KeepCase{"a key asked for", S + "frmMain.Caption=T\r\n", "frmMain.Caption", "T"},
        KeepCase{"a key asked for, in other case", "[FRMMAIN]\r\nFRMMAIN.CAPTION=T\r\n", "frmMain.Caption",
                 "T"},
        KeepCase{"a key not asked for", S + "frmMain.Other=T\r\n", "frmMain.Other", "<none>"},
        KeepCase{"a section not asked for", "[other]\r\nfrmMain.Caption=T\r\n", "frmMain.Caption", "<none>"},
        KeepCase{"the first section still wins", S + "x=1\r\n" + S + "frmMain.Caption=T\r\n",
                 "frmMain.Caption", "<none>"},
        KeepCase{"the first key still wins", S + "frmMain.Caption=1\r\nfrmMain.Caption=2\r\n",
                 "frmMain.Caption", "1"},
        KeepCase{"a numbered key", S + "frmMain.memInput.lines[12]=L\r\n", "frmMain.memInput.lines[12]", "L"},
        KeepCase{"a numbered key, index 0", S + "frmMain.memInput.lines[0]=L\r\n",
                 "frmMain.memInput.lines[0]", "L"},
        KeepCase{"a numbered key with a leading zero", S + "frmMain.memInput.lines[01]=L\r\n",
                 "frmMain.memInput.lines[01]", "<none>"},
        KeepCase{"a numbered key without its index", S + "frmMain.memInput.lines[]=L\r\n",
                 "frmMain.memInput.lines[]", "<none>"},
        KeepCase{"a numbered key with a letter", S + "frmMain.memInput.lines[1a]=L\r\n",
                 "frmMain.memInput.lines[1a]", "<none>"},
        KeepCase{"a numbered key not closed", S + "frmMain.memInput.lines[1=L\r\n",
                 "frmMain.memInput.lines[1", "<none>"},
        KeepCase{"a key longer than any asked for", S + std::string(41, 'k') + "=v\r\n", "kkkkkkkkkk",
                 "<none>"},
        KeepCase{"a section longer than any asked for",
                 "[" + std::string(41, 's') + "]\r\n" + S + "frmMain.Caption=T\r\n", "frmMain.Caption", "T"},
        KeepCase{"a long section line ends the section before it",
                 S + "[" + std::string(41, 's') + "]\r\nfrmMain.Caption=T\r\n", "frmMain.Caption", "<none>"},
        KeepCase{"a value holding =", S + "frmMain.Caption==a=\r\n", "frmMain.Caption", "=a="}),
    CaseName());

TEST(LanguageFile, KeepsALongValueWhole)
{
    LanguageFile::Keep keep;
    // The sections list stays empty and frmMain is still expected to be found, so an empty list
    // does not shut sections out. The limit of 7 applies to names and must not cut the
    // 100,000-character value.
    keep.keys = {"k"};
    keep.longestName = 7; // "frmMain"
    const LanguageFile file(S + "k=" + std::string(100'000, 'v') + "\r\n", {}, {}, keep);
    EXPECT_EQ(file.lookup("frmMain", "k", ""), std::string(100'000, 'v'));
}

} // namespace

namespace {

// A file is decoded and checked a mebibyte at a time: a character across the border of two pieces is read
// whole.
TEST(LanguageFile, ACharacterAcrossTheBorderOfTwoPiecesIsReadWhole)
{
    constexpr std::size_t Piece = std::size_t(1) << 20;
    // 13 bytes: 11 for the section line and 2 for "k=". Both fill lengths subtract it, and both
    // count the piece from after the mark.
    const std::string head = S + "k=";
    // UTF-16: the pair's first half is the last unit of the first piece.
    const std::size_t units = Piece / 2 - 1 - head.size();
    // 13 + 524,274 units come before the pair, so DBFF is unit 524,288, the last of the first
    // mebibyte, and DFFF opens the next piece.
    const LanguageFile wide("\xFF\xFE" + utf16(head + std::string(units, 'x'), false) + "\xFF\xDB\xFF\xDF");
    EXPECT_EQ(wide.lookup("frmMain", "k", "<none>"), std::string(units, 'x') + "\xF4\x8F\xBF\xBF");
    // UTF-8: a four-byte letter begins two bytes before the border.
    const std::size_t bytes = Piece - 2 - head.size();
    // 13 + 1,048,561 bytes come before the letter, so F0 9F ends the first piece and 98 80 starts
    // the second.
    const LanguageFile utf8("\xEF\xBB\xBF" + head + std::string(bytes, 'x') + "\xF0\x9F\x98\x80");
    // Checked apart from the lookup because validation also runs piece by piece, and a letter
    // judged in halves would count as malformed.
    EXPECT_TRUE(utf8.isText());
    EXPECT_EQ(utf8.lookup("frmMain", "k", "<none>"), std::string(bytes, 'x') + "\xF0\x9F\x98\x80");
}

} // namespace
