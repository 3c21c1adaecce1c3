// The text made of pieces against a plain string that takes the same edits: the bytes, and every search
// the rows and the word moves make, over stored bytes, bytes never read (digits) and typed ones.

#include "CodePage.h"
#include "PieceText.h"
#include "UnstoredBytes.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::string contentOf(const ByteSource &text)
{
    std::string out(text.size(), '\0');
    text.read(0, out.size(), out.data());
    return out;
}

// Where the first byte of class `what` lies in model[a, b) (b when there is none), and just past the last
// one (a when there is none): string searches, straight from what each class means.
std::pair<std::size_t, std::size_t> firstAndPastLast(std::string_view model, std::size_t a, std::size_t b,
                                                     ByteClass what)
{
    static const std::string nonWord = [] {
        std::string bytes;
        for (int c = 0; c < 256; ++c)
            if (!CodePage::isWordByte(static_cast<unsigned char>(c)))
                bytes += static_cast<char>(c);
        return bytes;
    }();
    static const std::string high = [] {
        std::string bytes;
        for (int c = 0x80; c < 256; ++c)
            bytes += static_cast<char>(c);
        return bytes;
    }();
    const std::string_view part = model.substr(a, b - a);
    std::size_t first = 0, last = 0;
    switch (what) {
    case ByteClass::Space:
        first = part.find(' '), last = part.rfind(' ');
        break;
    case ByteClass::CarriageReturn:
        first = part.find('\r'), last = part.rfind('\r');
        break;
    case ByteClass::NotSpace:
        first = part.find_first_not_of(' '), last = part.find_last_not_of(' ');
        break;
    case ByteClass::NotWord:
        first = part.find_first_of(nonWord), last = part.find_last_of(nonWord);
        break;
    case ByteClass::High:
        first = part.find_first_of(high), last = part.find_last_of(high);
        break;
    }
    return {first == part.npos ? b : a + first, last == part.npos ? a : a + last + 1};
}

} // namespace

// Random edits, each followed by searches over random stretches, agree with the string at every step,
// whatever the text started from.
TEST(PieceText, EditsAndSearchesMatchAString)
{
    const ByteClass classes[] = {ByteClass::Space, ByteClass::CarriageReturn, ByteClass::NotWord,
                                 ByteClass::NotSpace, ByteClass::High};
    const std::string alphabet = "01 \r\nab_.\xE9";
    for (int start = 0; start < 3; ++start) {
        std::mt19937 rng(unsigned(start) + 3);
        std::string model;
        PieceText text;
        if (start == 1) {
            model = std::string(70000, 'x') + " y\r\nz" + std::string(70000, '0');
            text.assign(std::make_shared<StoredBytes>(std::make_shared<const std::string>(model)));
        } else if (start == 2) {
            text.assign(std::make_shared<MadeDigits>(20000, 3));
            model = contentOf(text);
        }
        for (int step = 0; step < (start == 1 ? 200 : 600); ++step) {
            const std::size_t pos = rng() % (model.size() + 1);
            const std::size_t removed = step % 50 == 49 ? rng() % 3000 : rng() % 4;
            std::string inserted;
            for (std::size_t k = rng() % (step % 40 == 39 ? 70000 : 4); k > 0; --k)
                inserted += alphabet[rng() % alphabet.size()];
            model.replace(pos, std::min(removed, model.size() - pos), inserted);
            text.replace(pos, removed, inserted);
            ASSERT_EQ(text.size(), model.size()) << start << " " << step;
            ASSERT_EQ(contentOf(text), model) << start << " " << step;
            for (int probe = 0; probe < 4; ++probe) {
                const std::size_t a = rng() % (model.size() + 1);
                const std::size_t b = probe % 2 ? model.size() : a + rng() % (model.size() - a + 1);
                for (const ByteClass what : classes) {
                    const auto [first, last] = firstAndPastLast(model, a, b, what);
                    ASSERT_EQ(text.find(a, b, what), first) << start << " " << step << " " << int(what);
                    ASSERT_EQ(text.afterLast(a, b, what), last) << start << " " << step << " " << int(what);
                }
            }
            if (!model.empty()) {
                const std::size_t at = rng() % model.size();
                ASSERT_EQ(text.at(at), model[at]);
            }
        }
    }
}

// A copy goes on reading the pieces it holds, whatever is done to the text afterwards; typing one
// character after another makes one piece; digits are searched without being read.
TEST(PieceText, CopiesStayTypingMakesOnePieceDigitsAreNotRead)
{
    PieceText text;
    text.assign(std::make_shared<MadeDigits>(90'000'000, 3));
    const PieceText copy(text);
    for (std::size_t k = 0; k < 1000; ++k)
        text.replace(45'000'000 + k, 0, "a");
    EXPECT_EQ(text.pieceCount(), 3u);
    text.replace(0, 10, " ");
    text.replace(text.size() - 1, 1, "\r\n");
    EXPECT_EQ(copy.size(), 90'000'000u);
    std::string head(12, '\0');
    copy.read(0, head.size(), head.data());
    EXPECT_EQ(head, "100100100100");

    EXPECT_EQ(text.find(1, text.size(), ByteClass::CarriageReturn), text.size() - 2);
    EXPECT_EQ(text.find(1, text.size(), ByteClass::NotWord), text.size() - 2);
    EXPECT_EQ(text.afterLast(0, text.size() - 2, ByteClass::Space), 1u);
    EXPECT_EQ(text.find(1, text.size(), ByteClass::Space), text.size());
    EXPECT_TRUE(copy.onlyWordBytes());
    EXPECT_FALSE(text.plain());
    EXPECT_FALSE(text.allStored());
    EXPECT_EQ(text.heldBytes(), 64u * 1024); // the digits are no bytes in memory; the typed ones are
}

// Plain bytes hold no space and no line break, yet other characters than word ones.
TEST(PieceText, PlainBytesAreSearchedForWhatTheyMayHold)
{
    PieceText text;
    text.assign(std::make_shared<UnstoredBytes>("ab.cd-ef_", UnstoredBytes::Kind::Plain));
    EXPECT_EQ(text.find(0, 9, ByteClass::NotWord), 2u);
    EXPECT_EQ(text.afterLast(0, 9, ByteClass::NotWord), 6u);
    EXPECT_EQ(text.find(0, 9, ByteClass::NotSpace), 0u);
    EXPECT_EQ(text.find(0, 9, ByteClass::Space), 9u);
}

// A long stretch that a search finds without what it looks for is not read again by the next search.
TEST(PieceText, WhatASearchFoundMissingIsNotReadAgain)
{
    auto source =
        std::make_shared<UnstoredBytes>(" " + std::string(1'000'000, 'x') + " ", UnstoredBytes::Kind::Any);
    PieceText text;
    text.assign(source);
    const std::size_t end = text.size();
    EXPECT_EQ(text.find(500'000, end, ByteClass::CarriageReturn), end);
    EXPECT_EQ(text.pieceCount(), 2u);
    source->bytesRead = 0;
    EXPECT_EQ(text.find(400'000, end, ByteClass::CarriageReturn), end);
    EXPECT_LE(source->bytesRead, 100'000u + 16 * 1024);

    EXPECT_EQ(text.afterLast(0, 300'000, ByteClass::NotWord), 1u);
    source->bytesRead = 0;
    EXPECT_EQ(text.afterLast(0, 200'000, ByteClass::CarriageReturn), 0u);
    EXPECT_EQ(text.afterLast(0, 350'000, ByteClass::CarriageReturn), 0u);
    EXPECT_LE(source->bytesRead, 200'000u + 150'000u + 2 * 16 * 1024); // not the first 200,000 again
    EXPECT_EQ(text.find(0, end, ByteClass::NotSpace), 1u);
    EXPECT_EQ(text.afterLast(0, end, ByteClass::Space), end);
    EXPECT_EQ(contentOf(text), " " + std::string(1'000'000, 'x') + " ");
}
