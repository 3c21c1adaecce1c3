// What another program gets of the areas' bytes when they are served piece by piece: the same as the whole
// text converted at once, wherever the pieces are cut (a CR LF is never split).
#include "ClipboardText.h"
#include "OutgoingText.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

std::string served(const std::string &bytes, OutgoingText::Form form, std::size_t piece)
{
    OutgoingText text(std::make_shared<StoredBytes>(std::make_shared<const std::string>(bytes)), 0,
                      bytes.size(), form);
    std::string out;
    for (std::string_view part = text.next(piece); !part.empty(); part = text.next(piece))
        out += part;
    return out;
}

struct Case
{
    const char *name;
    std::string bytes;
};

class Pieces : public testing::TestWithParam<Case>
{
};

TEST_P(Pieces, GiveWhatTheWholeTextGives)
{
    const std::string &bytes = GetParam().bytes;
    for (std::size_t piece : {1, 2, 3, 5, 64, 1 << 20}) {
        EXPECT_EQ(served(bytes, OutgoingText::Form::Bytes, piece), bytes) << "piece " << piece;
        EXPECT_EQ(served(bytes, OutgoingText::Form::Utf8, piece), ClipboardText::fromBytes(bytes))
            << "piece " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Pieces,
                         testing::Values(Case{"plain", "0100100001101001"},
                                         Case{"line_breaks_everywhere", "\r\n\r\na\r\nb\rc\nd\r\r\n\r"},
                                         Case{"characters_beyond_ascii", "caf\xE9 \x80\r\n\xFF\xA0"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(Latin1, IsGivenWhenEveryCharacterFitsAndRefusedOtherwise)
{
    const std::string fits = "caf\xE9\r\n\xFF";
    OutgoingText yes(std::make_shared<StoredBytes>(std::make_shared<const std::string>(fits)), 0, fits.size(),
                     OutgoingText::Form::Latin1);
    EXPECT_TRUE(yes.possible());
    EXPECT_EQ(served(fits, OutgoingText::Form::Latin1, 3), "caf\xE9\n\xFF");
    const std::string euro = "5 \x80"; // the euro sign of Windows-1252, beyond Latin-1
    OutgoingText no(std::make_shared<StoredBytes>(std::make_shared<const std::string>(euro)), 0, euro.size(),
                    OutgoingText::Form::Latin1);
    EXPECT_FALSE(no.possible());
}

} // namespace
