#include "CaseName.h"
#include "LanguageFile.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    std::string file;
    const char *section;
    const char *key;
    std::string expected; // "<none>" is the fallback
};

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
    EXPECT_EQ(LanguageFile(c.file).lookup(c.section, c.key, "<none>"), c.expected);
}

const std::string S = "[frmMain]\r\n";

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
        Case{"byte-order mark spoils the first section", "\xEF\xBB\xBF" + S + "k=v\r\n", "frmMain", "k",
             "<none>"},
        Case{"byte-order mark: next section still read", "\xEF\xBB\xBF" + S + "k=v\r\n[b]\r\nk=w\r\n", "b",
             "k", "w"},
        Case{"missing section", S + "k=v\r\n", "other", "k", "<none>"},
        Case{"empty file", "", "frmMain", "k", "<none>"},
        Case{"empty section name", "[]\r\nk=v\r\n", "", "k", "v"},
        Case{"8-bit bytes kept", S + "k=Sch\xF6n \x80\r\n", "frmMain", "k", "Sch\xF6n \x80"}),
    CaseName());

TEST(LanguageFile, FoldIsTheCallersComparison)
{
    // A fold that keeps case makes names case-sensitive.
    const LanguageFile exact("[S]\r\nKey=v\r\n", [](std::string_view s) { return std::string(s); });
    EXPECT_EQ(exact.lookup("S", "Key", "-"), "v");
    EXPECT_EQ(exact.lookup("s", "Key", "-"), "-");
    EXPECT_EQ(exact.lookup("S", "key", "-"), "-");
}

TEST(LanguageFile, KeysOfFirstSectionInOrder)
{
    const LanguageFile file("[a]\r\nx=1\r\nY=2\r\nx=3\r\nnoequals\r\n[A]\r\nz=4\r\n");
    EXPECT_EQ(file.keys("A"), (std::vector<std::string>{"x", "Y", "x"}));
    EXPECT_TRUE(file.keys("b").empty());
}

} // namespace
