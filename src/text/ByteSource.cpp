/*
 * Searches a byte source forwards or backwards for a class of bytes, by the cheapest route that
 * settles the answer. A search clamps its end to the source's size, then asks lacks() whether the
 * source's own promises already rule the class out. Stored bytes are scanned in place; others are
 * read piece by piece into a stack buffer. Both routes end in findIn or afterLastIn.
 */
#include "ByteSource.h"

#include "CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

bool isOf(char c, ByteClass what)
{
    switch (what) {
    case ByteClass::Space:
        return c == ' ';
    case ByteClass::CarriageReturn:
        return c == '\r';
    case ByteClass::NotWord:
        return !CodePage::isWordByte(static_cast<unsigned char>(c));
    case ByteClass::NotSpace:
        return c != ' ';
    case ByteClass::High:
        return static_cast<unsigned char>(c) >= 0x80;
    }
    return false;
}

} // namespace

std::size_t findIn(const char *bytes, std::size_t from, std::size_t to, ByteClass what)
{
    if (from >= to)
        return to;
    if (what == ByteClass::Space || what == ByteClass::CarriageReturn) {
        const void *hit = std::memchr(bytes + from, what == ByteClass::Space ? ' ' : '\r', to - from);
        return hit ? std::size_t(static_cast<const char *>(hit) - bytes) : to;
    }
    const char *end = bytes + to;
    const char *hit = std::find_if(bytes + from, end, [what](char c) { return isOf(c, what); });
    return std::size_t(hit - bytes);
}

std::size_t afterLastIn(const char *bytes, std::size_t from, std::size_t to, ByteClass what)
{
    // `k` is one past the byte looked at, so the unsigned count can stop at `from` even when that
    // is 0.
    for (std::size_t k = to; k > from; --k)
        if (isOf(bytes[k - 1], what))
            return k;
    return from;
}

bool ByteSource::lacks(ByteClass what) const
{
    if (onlyWordBytes())
        return what != ByteClass::NotSpace;
    // NotWord is left out because plain text may still hold punctuation such as "-".
    return plain() &&
           (what == ByteClass::Space || what == ByteClass::CarriageReturn || what == ByteClass::High);
}

// Bytes not stored are read a piece at a time.
static constexpr std::size_t Piece = 16 * 1024;

std::size_t ByteSource::find(std::size_t from, std::size_t to, ByteClass what) const
{
    to = std::min(to, size());
    if (from >= to || lacks(what))
        return to;
    if (const char *bytes = stored())
        return findIn(bytes, from, to, what);
    char piece[Piece];
    for (std::size_t at = from; at < to; at += Piece) {
        const std::size_t n = std::min(Piece, to - at);
        read(at, n, piece);
        // findIn answers `n` when the piece has no match. A hit at 5 in the piece that starts at
        // 16384 gives 16389.
        if (const std::size_t hit = findIn(piece, 0, n, what); hit < n)
            return at + hit;
    }
    return to;
}

std::size_t ByteSource::afterLast(std::size_t from, std::size_t to, ByteClass what) const
{
    to = std::min(to, size());
    if (from >= to || lacks(what))
        return from;
    if (const char *bytes = stored())
        return afterLastIn(bytes, from, to, what);
    char piece[Piece];
    for (std::size_t end = to; end > from;) {
        const std::size_t n = std::min(Piece, end - from);
        read(end - n, n, piece);
        // Here 0 means no match, since a match at the piece's first byte gives 1. With `end` 20000
        // and `n` 16384 the piece starts at 3616, so a hit of 10 gives 3626.
        if (const std::size_t hit = afterLastIn(piece, 0, n, what); hit > 0)
            return end - n + hit;
        end -= n;
    }
    return from;
}
