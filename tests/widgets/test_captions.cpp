/*
 * Runs a table of captions through labelCaptionHtml and compares each result, as UTF-8, with the
 * exact HTML expected.
 */
#include "Captions.h"

#include <gtest/gtest.h>

struct CaptionCase
{
    const char *what;
    const char *caption;
    const char *html;
};

class LabelCaptions : public testing::TestWithParam<CaptionCase>
{
};

TEST_P(LabelCaptions, AccessMarksUnderlineAndVanish)
{
    // toStdString makes this a comparison of contents; two bare char pointers would be compared by
    // address.
    EXPECT_EQ(labelCaptionHtml(QString::fromUtf8(GetParam().caption)).toStdString(), GetParam().html)
        << GetParam().what;
}

// Marks pair up from the left: in "&&&x" the first two give one literal ampersand, and the third
// underlines x.
INSTANTIATE_TEST_SUITE_P(
    Captions, LabelCaptions,
    testing::Values(CaptionCase{"&x underlines x", "&Kind:", "<u>K</u>ind:"},
                    CaptionCase{"&& shows one &", "Copy && paste", "Copy&nbsp;&amp;&nbsp;paste"},
                    CaptionCase{"a lone final & is dropped", "Kind&", "Kind"},
                    CaptionCase{"a lone & alone shows nothing", "&", ""},
                    CaptionCase{"only the first &x underlines", "&a&b", "<u>a</u><u>b</u>"},
                    CaptionCase{"&& then &x", "&&&x", "&amp;<u>x</u>"},
                    CaptionCase{"markup is text", "<b>&1</b>", "&lt;b&gt;<u>1</u>&lt;/b&gt;"},
                    CaptionCase{"an & before a space underlines the space (spaces stay spaces)", "a& b",
                                "a<u>&nbsp;</u>b"}));
