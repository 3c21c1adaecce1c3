#pragma once
// The one UTF-8 and UTF-16 codec of the program, for the language files and the text areas' Unicode
// neighbours (the clipboard). Well-formed UTF-8 is the shortest form of a scalar value: no surrogates
// (U+D800-U+DFFF), nothing past U+10FFFF. A header, standard C++ only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Unicode {

constexpr char32_t Replacement = 0xFFFD;

constexpr bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The character that a high and a low surrogate stand for together.
constexpr char32_t fromSurrogates(char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends the UTF-8 of `c`, a scalar value, to `out`.
inline void appendUtf8(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character whose well-formed UTF-8 begins at `i`, moving `i` past it; none (and `i` as it was) when no
// well-formed sequence begins there, or one is cut short by the end.
inline std::optional<char32_t> decodeUtf8(std::string_view in, std::size_t &i)
{
    const auto lead = static_cast<std::uint8_t>(in[i]);
    if (lead < 0x80)
        return ++i, char32_t(lead);
    // The number of bytes, the lead's bits, and the range of the second byte that keeps the form shortest,
    // off the surrogates and within U+10FFFF.
    std::size_t length;
    char32_t c;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    if (length > in.size() - i)
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(in[i + k]);
        if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF))
            return std::nullopt;
        c = c << 6 | (next & 0x3F);
    }
    i += length;
    return c;
}

// Whether `bytes` are well-formed UTF-8 throughout.
inline bool isUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();)
        if (!decodeUtf8(bytes, i))
            return false;
    return true;
}

// The character whose UTF-16 begins at unit `i` of `count` units (`unit(k)` gives unit k as a char32_t),
// moving `i` past it: one unit, or a high and a low surrogate together; none, with `i` past the one unit,
// for a surrogate without its pair.
template <typename UnitAt>
constexpr std::optional<char32_t> decodeUtf16(const UnitAt &unit, std::size_t count, std::size_t &i)
{
    const char32_t c = unit(i++);
    if (isHighSurrogate(c) && i < count && isLowSurrogate(unit(i)))
        return fromSurrogates(c, unit(i++));
    if (isHighSurrogate(c) || isLowSurrogate(c))
        return std::nullopt;
    return c;
}

// The UTF-16 code units of `c`, a scalar value, each handed to `put`: one unit, or past U+FFFF a high and a
// low surrogate.
template <typename Put> constexpr void appendUtf16(char32_t c, const Put &put)
{
    if (c < 0x10000) {
        put(char16_t(c));
        return;
    }
    put(char16_t(0xD800 + ((c - 0x10000) >> 10)));
    put(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
}

// UTF-16 code units, two bytes each, little- or big-endian, as UTF-8; none when the bytes are not UTF-16
// (an odd count, a surrogate without its pair).
inline std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const auto unit = [&](std::size_t k) {
        const auto a = static_cast<std::uint8_t>(bytes[2 * k]),
                   b = static_cast<std::uint8_t>(bytes[2 * k + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    const std::size_t count = bytes.size() / 2;
    std::string out;
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count;) {
        const std::optional<char32_t> c = decodeUtf16(unit, count, i);
        if (!c)
            return std::nullopt;
        appendUtf8(*c, out);
    }
    return out;
}

} // namespace Unicode
