/*
 * Checks CodePage's single-byte sets against the platform's own converter and against fixed
 * tables. The set in use is shared by the whole program, so a test chooses one through Selected,
 * whose destructor puts Windows-1252 back before the next test runs. systemDecode supplies the
 * expected character for a byte, and the parameterized tests hold toChar, toByte, contains and
 * appendBytes to it. Other tests cover how a set follows from a code page number or a locale name,
 * and which environment variable supplies that name.
 */
#include "CodePage.h"

#include <cstdint>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif
#include <optional>
#include <set>
#include <string>
#include <vector>

using CodePage::Set;

namespace {

// Each enumerator's value is its code page number, which systemDecode relies on when it casts a
// set to unsigned. A set missing here is not compared with the system.
constexpr Set AllSets[] = {Set::Windows874,  Set::Windows1250, Set::Windows1251, Set::Windows1252,
                           Set::Windows1253, Set::Windows1254, Set::Windows1255, Set::Windows1256,
                           Set::Windows1257, Set::Windows1258};

// Selects a set for one test and puts the program's default back afterwards.
class Selected
{
public:
    explicit Selected(Set set) { CodePage::select(set); }
    // Goes back to the default, not to the set selected before, so two of these must not be
    // nested.
    ~Selected() { CodePage::select(Set::Windows1252); }
};

#ifdef _WIN32
// The system's own reading of one byte in a set: the character, or none when the set leaves the byte
// undefined (Windows then gives the C1 control of the same number).
std::optional<char32_t> systemDecode(Set set, unsigned char byte)
{
    const char in[1] = {char(byte)};
    wchar_t out[4] = {};
    // With MB_ERR_INVALID_CHARS a byte without a mapping makes the call return 0 instead of giving
    // a substitute character.
    const int n = MultiByteToWideChar(unsigned(set), MB_ERR_INVALID_CHARS, in, 1, out, 4);
    // The range test spares real characters: 0x80 in Windows-1252 reads as U+20AC, which differs
    // from the byte and is kept.
    if (n != 1 || (byte >= 0x80 && byte <= 0x9F && out[0] == byte))
        return std::nullopt;
    // Windows reads U+05BA (Hebrew holam haser for vav) here; the program's tables, like glibc's and
    // Python's, leave the byte undefined, so that a text reads the same on every system.
    if (set == Set::Windows1255 && byte == 0xCA)
        return std::nullopt;
    return char32_t(out[0]);
}
#else
// glibc's own reading of one byte in a set: the character, or none when the set leaves the byte undefined.
std::optional<char32_t> systemDecode(Set set, unsigned char byte)
{
    // Set::Windows1251 becomes "CP1251".
    const std::string from = "CP" + std::to_string(unsigned(set));
    // Naming the byte order keeps iconv from writing a byte order mark, which would add four bytes
    // to the output.
    iconv_t cd = iconv_open("UTF-32LE", from.c_str());
    if (cd == iconv_t(-1))
        throw std::runtime_error("iconv cannot read " + from);
    char in[1] = {char(byte)};
    char out[16] = {};
    // iconv moves these pointers and lowers the counts as it goes, so it gets copies and the
    // arrays stay reachable from their start.
    char *inp = in, *outp = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    // The order matters: the second call, with null input, only makes sense after a successful
    // conversion. Without it a letter held back for a possible combining mark would leave outLeft
    // at 16, and the byte would look undefined.
    const bool ok =
        iconv(cd, &inp, &inLeft, &outp, &outLeft) != std::size_t(-1) &&
        iconv(cd, nullptr, nullptr, &outp, &outLeft) != std::size_t(-1); // flushes a held base letter
    iconv_close(cd);
    // One character is exactly four bytes of UTF-32, so outLeft must have dropped from 16 to 12.
    if (!ok || sizeof out - outLeft != 4)
        return std::nullopt;
    // Plain char may be signed, and a negative byte would spread ones over the higher bits. U+20AC
    // arrives as AC 20 00 00 and is put together as 0xAC | 0x20 << 8.
    const auto *u = reinterpret_cast<unsigned char *>(out);
    return char32_t(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24);
}
#endif

// Returns a string because one character may become several bytes, as the Equivalents cases show.
std::string bytesOf(char32_t c)
{
    std::string out;
    CodePage::appendBytes(c, out);
    return out;
}

} // namespace

// Windows names its set by number: each of the ten is itself, anything else (UTF-8, the double-byte pages,
// OEM pages) is Windows-1252.
TEST(CodePage, WindowsCodePageNumberIsTheSet)
{
    for (const Set set :
         {Set::Windows874, Set::Windows1250, Set::Windows1251, Set::Windows1252, Set::Windows1253,
          Set::Windows1254, Set::Windows1255, Set::Windows1256, Set::Windows1257, Set::Windows1258})
        EXPECT_EQ(CodePage::setForCodePage(unsigned(set)), set) << unsigned(set);
    // 1249 and 1259 lie just outside the run 1250 to 1258, so a range check that is off by one
    // fails here.
    for (const unsigned other : {0u, 437u, 850u, 932u, 936u, 949u, 950u, 1200u, 1249u, 1259u, 65001u})
        EXPECT_EQ(CodePage::setForCodePage(other), Set::Windows1252) << other;
}

struct LocaleCase
{
    const char *locale;
    Set set;
};

class LocaleToSet : public testing::TestWithParam<LocaleCase>
{
};

TEST_P(LocaleToSet, LanguageDecides)
{
    EXPECT_EQ(CodePage::setForLocale(GetParam().locale), GetParam().set) << GetParam().locale;
}

// Beyond plain languages, the rows fix the finer rules: the encoding suffix does not count
// (ru_RU.KOI8-R is still Windows-1251), @latin moves Serbian to Windows-1250, letter case is
// ignored, and "rus" must not match as "ru".
INSTANTIATE_TEST_SUITE_P(
    CodePage, LocaleToSet,
    testing::Values(LocaleCase{"ru_RU.UTF-8", Set::Windows1251}, LocaleCase{"ru_RU", Set::Windows1251},
                    LocaleCase{"ru", Set::Windows1251}, LocaleCase{"ru_RU.KOI8-R", Set::Windows1251},
                    LocaleCase{"uk_UA.UTF-8", Set::Windows1251}, LocaleCase{"be_BY.UTF-8", Set::Windows1251},
                    LocaleCase{"bg_BG.UTF-8", Set::Windows1251}, LocaleCase{"mk_MK.UTF-8", Set::Windows1251},
                    LocaleCase{"sr_RS.UTF-8", Set::Windows1251},
                    LocaleCase{"sr_RS.UTF-8@latin", Set::Windows1250},
                    LocaleCase{"sr_RS@latin", Set::Windows1250}, LocaleCase{"pl_PL.UTF-8", Set::Windows1250},
                    LocaleCase{"cs_CZ.UTF-8", Set::Windows1250}, LocaleCase{"sk_SK", Set::Windows1250},
                    LocaleCase{"hu_HU.UTF-8", Set::Windows1250}, LocaleCase{"hr_HR.UTF-8", Set::Windows1250},
                    LocaleCase{"sl_SI.UTF-8", Set::Windows1250}, LocaleCase{"ro_RO.UTF-8", Set::Windows1250},
                    LocaleCase{"sq_AL.UTF-8", Set::Windows1250}, LocaleCase{"bs_BA.UTF-8", Set::Windows1250},
                    LocaleCase{"el_GR.UTF-8", Set::Windows1253}, LocaleCase{"tr_TR.UTF-8", Set::Windows1254},
                    LocaleCase{"az_AZ.UTF-8", Set::Windows1254}, LocaleCase{"he_IL.UTF-8", Set::Windows1255},
                    LocaleCase{"iw_IL.UTF-8", Set::Windows1255}, LocaleCase{"ar_EG.UTF-8", Set::Windows1256},
                    LocaleCase{"fa_IR.UTF-8", Set::Windows1256}, LocaleCase{"ur_PK.UTF-8", Set::Windows1256},
                    LocaleCase{"et_EE.UTF-8", Set::Windows1257}, LocaleCase{"lv_LV.UTF-8", Set::Windows1257},
                    LocaleCase{"lt_LT.UTF-8", Set::Windows1257}, LocaleCase{"vi_VN.UTF-8", Set::Windows1258},
                    LocaleCase{"th_TH.UTF-8", Set::Windows874}, LocaleCase{"de_DE.UTF-8", Set::Windows1252},
                    LocaleCase{"en_US.UTF-8", Set::Windows1252}, LocaleCase{"ja_JP.UTF-8", Set::Windows1252},
                    LocaleCase{"zh_CN.UTF-8", Set::Windows1252}, LocaleCase{"ko_KR.UTF-8", Set::Windows1252},
                    LocaleCase{"C", Set::Windows1252}, LocaleCase{"POSIX", Set::Windows1252},
                    LocaleCase{"C.UTF-8", Set::Windows1252}, LocaleCase{"", Set::Windows1252},
                    LocaleCase{"RU_ru.utf8", Set::Windows1251}, LocaleCase{"rus_RU", Set::Windows1252}));

class EverySet : public testing::TestWithParam<Set>
{
};

TEST_P(EverySet, AgreesWithTheSystemAndRoundTripsEveryByte)
{
    const Selected selected(GetParam());
    // Holds the characters met so far. An undefined byte that reads as its own number must not
    // collide with a character another byte stands for, or the way back would be ambiguous.
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char16_t c = CodePage::toChar(static_cast<std::uint8_t>(b));
        if (b < 0x80) {
            EXPECT_EQ(c, char16_t(b));
        } else if (const auto expected = systemDecode(GetParam(), static_cast<unsigned char>(b))) {
            EXPECT_EQ(char32_t(c), *expected) << CodePage::name(GetParam()) << " byte " << b;
        } else {
            // Keeping the number makes undefined bytes survive a round trip: 0x81 in Windows-1252
            // reads as U+0081 and is written as 0x81 again.
            EXPECT_EQ(c, char16_t(b)) << CodePage::name(GetParam()) << " undefined byte " << b;
        }
        EXPECT_TRUE(seen.insert(c).second) << "two bytes share character " << int(c);
        EXPECT_TRUE(CodePage::contains(c));
        EXPECT_EQ(CodePage::toByte(c), b);
        // The count constructor matters for byte 0, which a C string would turn into an empty
        // text.
        EXPECT_EQ(bytesOf(c), std::string(1, char(b)));
    }
}

TEST_P(EverySet, OutsideCharactersBecomeQuestionMark)
{
    const Selected selected(GetParam());
    // U+1F600 needs more than 16 bits, so it also shows that a character is not cut down before
    // the lookup.
    for (char32_t c : {U'\u4100', U'\u4E2D', U'\U0001F600', U'\uFFFD', U'\u2603'}) {
        EXPECT_FALSE(CodePage::contains(c));
        EXPECT_EQ(CodePage::toByte(c), '?');
        EXPECT_EQ(bytesOf(c), "?");
    }
}

INSTANTIATE_TEST_SUITE_P(CodePage, EverySet, testing::ValuesIn(AllSets),
                         [](const testing::TestParamInfo<Set> &set) {
                             // gtest allows only letters, digits and underscores in this suffix
                             // and needs it to be unique, so what is left after the first eight
                             // characters must meet both conditions.
                             return CodePage::name(set.param).substr(8);
                         });

struct EquivalentCase
{
    const char *what;
    Set set;
    char32_t character;
    const char *bytes;
};

class Equivalents : public testing::TestWithParam<EquivalentCase>
{
};

TEST_P(Equivalents, ShortestSequenceOfTheSet)
{
    const Selected selected(GetParam().set);
    EXPECT_EQ(bytesOf(GetParam().character), GetParam().bytes) << GetParam().what;
}

// U+1EC7 is the telling row: Unicode decomposes it to e with dot below plus circumflex, yet the
// set wants the circumflex in the letter, so the marks must be regrouped as 0xEA and 0xF2. In the
// first row, U+1EDD splits into U+01A1 (0xF5) and the grave (0xCC).
INSTANTIATE_TEST_SUITE_P(
    CodePage, Equivalents,
    testing::Values(
        EquivalentCase{"o with horn and grave: precomposed o with horn, then the grave", Set::Windows1258,
                       U'\u1EDD', "\xF5\xCC"},
        EquivalentCase{"e with circumflex and dot below: the circumflex composes, the dot follows",
                       Set::Windows1258, U'\u1EC7', "\xEA\xF2"},
        EquivalentCase{"A with tilde: A and combining tilde", Set::Windows1258, U'\u00C3', "A\xDE"},
        EquivalentCase{"a letter the set holds stays one byte", Set::Windows1258, U'\u01A1', "\xF5"},
        EquivalentCase{"s with comma below is not in Windows-1250", Set::Windows1250, U'\u0219', "?"},
        EquivalentCase{"Kelvin sign is K", Set::Windows1252, U'\u212A', "K"},
        EquivalentCase{"Ohm sign is capital omega", Set::Windows1253, U'\u2126', "\xD9"},
        EquivalentCase{"Hebrew alef with patah: alef and patah", Set::Windows1255, U'\uFB2E', "\xE0\xC7"},
        EquivalentCase{"Cyrillic short i stays one byte", Set::Windows1251, U'\u0439', "\xE9"},
        EquivalentCase{"Thai sara am has no canonical equivalent", Set::Windows874, U'\u0E33', "\xD3"}));

TEST(CodePage, Windows1252IsTheDefaultAndKeepsItsCharacters)
{
    // Holds only while no earlier test leaves another set selected.
    EXPECT_EQ(CodePage::selected(), Set::Windows1252);
    EXPECT_EQ(CodePage::toChar(0x80), u'\u20AC');
    EXPECT_EQ(CodePage::toChar(0x9F), u'\u0178');
    for (const std::uint8_t unassigned :
         {std::uint8_t(0x81), std::uint8_t(0x8D), std::uint8_t(0x8F), std::uint8_t(0x90), std::uint8_t(0x9D)})
        EXPECT_EQ(CodePage::toChar(unassigned), char16_t(unassigned));
    EXPECT_EQ(CodePage::toByte(U'\u2122'), 0x99);
    EXPECT_EQ(CodePage::toByte(U'\u0416'), '?'); // Cyrillic Zhe
    // Selected halfway on purpose: the same Zhe that just gave '?' must now give 0xC6, so the
    // answers follow the current set.
    const Selected russian(Set::Windows1251);
    EXPECT_EQ(CodePage::toByte(U'\u0416'), 0xC6);
    EXPECT_EQ(CodePage::toByte(U'\u00E9'), '?'); // e acute is not Cyrillic
}

// Sets the environment variable `name` to `value` (empty: set but empty), or removes it (null). Windows
// knows no empty variable: there an empty value removes it, which reads the same.
void setVariable(const char *name, const char *value)
{
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    // The last argument of setenv, 1, replaces a value that is already there; with 0 the old one
    // would stay.
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
#endif
}

TEST(CodePage, LocaleFromTheFirstSetVariable)
{
    // Set but empty counts as not set, so the search goes on to LC_CTYPE, which in turn wins over
    // LANG.
    setVariable("LC_ALL", "");
    setVariable("LC_CTYPE", "pl_PL.UTF-8");
    setVariable("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(CodePage::localeFromEnvironment(), "pl_PL.UTF-8");
    setVariable("LC_ALL", "el_GR");
    EXPECT_EQ(CodePage::localeFromEnvironment(), "el_GR");
    // With both LC_ variables removed, LANG is the last one consulted; once it goes too, the
    // result is an empty name.
    setVariable("LC_ALL", nullptr);
    setVariable("LC_CTYPE", nullptr);
    EXPECT_EQ(CodePage::localeFromEnvironment(), "ru_RU.UTF-8");
    setVariable("LANG", nullptr);
    EXPECT_EQ(CodePage::localeFromEnvironment(), "");
}
