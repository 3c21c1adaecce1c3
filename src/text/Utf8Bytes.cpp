/*
 * Converts text between UTF-8 and the single bytes of a code page, and line breaks between a lone
 * line feed and CR LF. Going to bytes, input that is ASCII without line breaks is handed back as
 * it is, and the rest is decoded one character at a time and passed to the code page. Latin-1
 * input takes the same road after being widened to UTF-8. No state is kept between calls.
 */
#include "Utf8Bytes.h"

#include "CodePage.h"
#include "LineBreak.h"

#include <algorithm>
#include <cstdint>

namespace Utf8Bytes {

bool isPlain(std::string_view text)
{
    // In blocks the compiler turns into vector code, stopping at the first block that settles it.
    constexpr std::size_t Block = 4096;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t at = 0; at < text.size(); at += Block) {
        const std::size_t n = std::min(Block, text.size() - at);
        unsigned char high = 0, lineEnd = 0;
        for (std::size_t i = 0; i < n; ++i) {
            high |= p[at + i];
            lineEnd |= static_cast<unsigned char>((p[at + i] == '\r') | (p[at + i] == '\n'));
        }
        // OR-ing a block's bytes keeps the top bit if one of them had it: 0x41 | 0xC3 is 0xC3, so
        // the text is not plain.
        if (high >= 0x80 || lineEnd)
            return false;
    }
    return true;
}

std::string fromBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (LineBreak::isCrLfAt(bytes.data(), bytes.size(), i)) {
            out += '\n';
            // Steps over the CR; the loop's own increment steps over the LF. A CR or LF outside
            // such a pair is copied as it is.
            ++i;
            continue;
        }
        const char16_t c = b < 0x80 ? char16_t(b) : CodePage::toChar(b);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// The character at `i` (moved past it); U+FFFD for a malformed sequence, which then takes one byte.
char32_t decode(std::string_view in, std::size_t &i)
{
    const auto lead = static_cast<std::uint8_t>(in[i]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80)
        return ++i, lead;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would exceed U+10FFFF, so
    // they leave the length at 0, as stray continuation bytes do.
    if (lead >= 0xC2 && lead < 0xE0)
        length = 2, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead < 0xF0)
        length = 3, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead < 0xF5)
        length = 4, c = lead & 0x07;
    if (length == 0 || i + length > in.size())
        return ++i, 0xFFFD;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(in[i + k]);
        if ((next & 0xC0) != 0x80)
            return ++i, 0xFFFD;
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return ++i, 0xFFFD;
    i += length;
    return c;
}

} // namespace

std::string toBytes(std::string &&utf8)
{
    // Plain text reads the same in both forms, so its storage is moved on without a copy.
    if (isPlain(utf8))
        return std::move(utf8);
    return toBytes(std::string_view(utf8));
}

std::string toBytes(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t plain = i; // ASCII other than a line feed goes across as it is
        while (plain < utf8.size() && static_cast<unsigned char>(utf8[plain]) < 0x80 && utf8[plain] != '\n')
            ++plain;
        out.append(utf8, i, plain - i);
        i = plain;
        if (i == utf8.size())
            break;
        if (utf8[i] == '\n') {
            out += LineBreak::forLineFeedAt(utf8.data(), i);
            ++i;
        } else {
            // Even malformed input moves `i` by at least one byte, so the loop ends.
            CodePage::appendBytes(decode(utf8, i), out);
        }
    }
    return out;
}

} // namespace Utf8Bytes

namespace Utf8Bytes {

bool toLatin1(std::string &text)
{
    // Built aside, so that `text` is unchanged when false is returned, as for a character above
    // U+00FF or a lead byte at the very end.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) { // U+0080..U+00FF
            // C3 A9 gives 0xC0 | 0x29, which is 0xE9.
            out += char(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        } else {
            return false;
        }
    }
    text = std::move(out);
    return true;
}

std::string fromLatin1(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size() + latin1.size() / 8);
    for (const char b : latin1) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            out += b;
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string fromEncoding(std::string &&text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Bytes:
        return std::move(text);
    case Encoding::Latin1:
        // The widened string is a temporary, so plain text is moved through here too.
        return toBytes(fromLatin1(text));
    case Encoding::Utf8:
        break;
    }
    return toBytes(std::move(text));
}

} // namespace Utf8Bytes
