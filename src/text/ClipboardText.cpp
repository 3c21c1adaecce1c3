/*
 * Converts between the code page's bytes and the text a clipboard carries, line breaks included.
 * Incoming text enters through fromEncoding: the areas' own bytes pass untouched, Latin-1 is first
 * widened to UTF-8, and both text forms then go through toBytes. Outgoing bytes become UTF-8 in
 * fromBytes, and toLatin1 can narrow that further if every character fits. No state is kept here,
 * but the results depend on the set selected in CodePage.
 */
#include "ClipboardText.h"

#include "CodePage.h"
#include "LineBreak.h"
#include "Unicode.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ClipboardText {

bool isPlain(std::string_view text)
{
    // In blocks the compiler turns into vector code, stopping at the first block that settles it.
    constexpr std::size_t Block = 4096;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t at = 0; at < text.size(); at += Block) {
        const std::size_t n = std::min(Block, text.size() - at);
        unsigned char high = 0, lineEnd = 0;
        // No early exit inside a block: `high` gathers the OR of its bytes, so its top bit is set
        // exactly when some byte is 0x80 or above.
        for (std::size_t i = 0; i < n; ++i) {
            high |= p[at + i];
            lineEnd |= static_cast<unsigned char>((p[at + i] == '\r') | (p[at + i] == '\n'));
        }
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
            // Together with the loop's own step this passes both bytes of the pair, so the LF is
            // not written twice.
            ++i;
            continue;
        }
        Unicode::appendUtf8(b < 0x80 ? char32_t(b) : char32_t(CodePage::toChar(b)), out);
    }
    return out;
}

namespace {

// The character at `i` (moved past it); U+FFFD for a malformed sequence, which then takes one byte.
char32_t decode(std::string_view in, std::size_t &i)
{
    if (const std::optional<char32_t> c = Unicode::decodeUtf8(in, i))
        return *c;
    // Stepping on after a failure keeps the loop in toBytes moving.
    ++i;
    return Unicode::Replacement;
}

} // namespace

std::string toBytes(std::string &&utf8)
{
    if (isPlain(utf8))
        return std::move(utf8);
    return toBytes(std::string_view(utf8));
}

std::string toBytes(std::string_view utf8)
{
    std::string out;
    // The extra sixteenth leaves room for added CRs: 1600 bytes of ASCII can gain 100 before the
    // string has to grow.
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
            CodePage::appendBytes(decode(utf8, i), out);
        }
    }
    return out;
}

} // namespace ClipboardText

namespace ClipboardText {

bool toLatin1(std::string &text)
{
    // Built apart from `text`, so that a character that does not fit, found halfway, leaves the
    // caller's string whole.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> c = Unicode::decodeUtf8(text, i);
        if (!c || *c > 0xFF)
            return false;
        out += char(*c);
    }
    text = std::move(out);
    return true;
}

std::string fromLatin1(std::string_view latin1)
{
    std::string out;
    // Characters from 0x80 up take two bytes in UTF-8; the extra eighth allows for some of them.
    out.reserve(latin1.size() + latin1.size() / 8);
    for (const char b : latin1)
        Unicode::appendUtf8(static_cast<unsigned char>(b), out);
    return out;
}

std::string fromEncoding(std::string &&text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Bytes:
        return std::move(text);
    case Encoding::Latin1:
        // By way of UTF-8 because the selected set may place a character elsewhere than Latin-1
        // does, or lack it; toBytes also settles the line breaks.
        return toBytes(fromLatin1(text));
    case Encoding::Utf8:
        break;
    }
    return toBytes(std::move(text));
}

} // namespace ClipboardText
