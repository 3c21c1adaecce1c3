/*
 * Converts between bytes and characters with one table for 0x80-0x9F and plain casts elsewhere.
 * The reverse table is derived from the first at compile time, so the two directions cannot drift
 * apart.
 */
#include "CodePage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// 0x80-0x9F; the rest of the set is identical to Latin-1.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The reverse of High for characters outside Latin-1, sorted by character.
constexpr auto makeReverse()
{
    std::array<std::pair<char16_t, std::uint8_t>, 32> reverse{};
    for (std::size_t i = 0; i < High.size(); ++i)
        reverse[i] = {High[i], static_cast<std::uint8_t>(0x80 + i)};
    // Pairs sort by character first, the order findHigh() needs for its binary search.
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

constexpr auto Reverse = makeReverse();

// Writes `byte` only on success, so toByte() can preset its fallback. Comparing as char32_t keeps
// characters above 0xFFFF from being truncated into a false match.
bool findHigh(char32_t c, std::uint8_t &byte)
{
    const auto it = std::lower_bound(Reverse.begin(), Reverse.end(), c,
                                     [](const auto &entry, char32_t key) { return entry.first < key; });
    if (it == Reverse.end() || it->first != c)
        return false;
    byte = it->second;
    return true;
}

} // namespace

namespace CodePage {

char16_t toChar(std::uint8_t b)
{
    return b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b);
}

std::uint8_t toByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<std::uint8_t>(c);
    // U+20AC gives 0x80, but U+0080 gives '?', because byte 0x80 already stands for U+20AC.
    std::uint8_t byte = '?';
    findHigh(c, byte);
    return byte;
}

bool contains(char32_t c)
{
    std::uint8_t byte;
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || findHigh(c, byte);
}

} // namespace CodePage
