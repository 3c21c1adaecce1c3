/*
 * Keeps a text as an ordered list of pieces, each a range of a source that is not altered, so an
 * edit cuts and swaps pieces instead of moving text bytes. The pieces lie end to end from 0
 * without gaps or empty ones, and lookups by position, reads and searches rely on that. An edit
 * cuts at both ends of its range, drops what lies between, puts new bytes in append-only storage
 * and shifts the later pieces. Searches run piece by piece and record which byte classes a piece
 * lacks, sometimes cutting it to keep that knowledge; cuts carry it on to both halves.
 */
#include "PieceText.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

// Storage for new bytes: written once, from the start on, each byte before any piece shows it.
class PieceText::Added final : public ByteSource
{
public:
    explicit Added(std::size_t capacity) : m_bytes(new char[capacity]), m_capacity(capacity) {}
    // The capacity, not the bytes written so far: insertNew() works out the room left from it, and
    // bytes past m_addedUsed are uninitialized until a piece covers them.
    std::size_t size() const override { return m_capacity; }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        std::memcpy(out, m_bytes.get() + pos, count);
    }
    const char *stored() const override { return m_bytes.get(); }
    char *data() { return m_bytes.get(); }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity;
};

// Collects as bits what the source can already say it lacks, so that searches for those classes
// skip the piece from the start. A clear bit means unknown, not present.
unsigned char PieceText::knownLacks(const ByteSource &source)
{
    unsigned char lacks = 0;
    for (const ByteClass what : {ByteClass::Space, ByteClass::CarriageReturn, ByteClass::NotWord,
                                 ByteClass::NotSpace, ByteClass::High})
        if (source.lacks(what))
            lacks |= static_cast<unsigned char>(what);
    return lacks;
}

void PieceText::assign(std::shared_ptr<const ByteSource> source)
{
    clear();
    m_size = source->size();
    if (m_size > 0) {
        // Asked before the source is moved into the piece below, which leaves `source` null.
        const unsigned char lacks = knownLacks(*source);
        m_pieces.push_back(Piece{0, std::move(source), 0, m_size, lacks});
    }
}

void PieceText::clear()
{
    m_pieces.clear();
    m_size = 0;
    // Lets go of the storage without touching its bytes; copies whose pieces point into it keep it
    // alive.
    m_added = nullptr;
    m_addedUsed = 0;
}

// Finds the last piece that starts at or before `pos`. With starts 0, 10 and 25, position 10 gives
// upper_bound index 2, so piece 1. There must be at least one piece, or the subtraction wraps
// around.
std::size_t PieceText::pieceAt(std::size_t pos) const
{
    const auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), pos,
                                     [](std::size_t p, const Piece &piece) { return p < piece.start; });
    return std::size_t(it - m_pieces.begin()) - 1;
}

// Makes `pos` a boundary between pieces; returns the index of the piece that starts there (the number of
// pieces at the end of the text).
std::size_t PieceText::cutAt(std::size_t pos)
{
    if (pos >= m_size)
        return m_pieces.size();
    const std::size_t k = pieceAt(pos);
    Piece &piece = m_pieces[k];
    if (piece.start == pos)
        return k;
    const std::size_t head = pos - piece.start;
    // Built before the head is shortened, because its length comes from the old one. Both halves
    // keep `lacks`: what the whole piece lacks, each part lacks too.
    Piece tail{pos, piece.source, piece.offset + head, piece.length - head, piece.lacks};
    piece.length = head;
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(k) + 1, std::move(tail));
    return k + 1;
}

// Puts `bytes` in new storage and in the text at `pos`, before piece `index`: they lengthen the piece before
// it when that piece ends where the new storage is written (typing, one character after another), else they
// make a piece of their own.
void PieceText::insertNew(std::size_t pos, std::size_t index, std::string_view bytes)
{
    // Bytes are never split over two storages: when they don't fit in the room left, that room is
    // given up and a new storage is begun, larger than usual if they need it.
    if (!m_added || m_added->size() - m_addedUsed < bytes.size()) {
        constexpr std::size_t Storage = 64 * 1024;
        m_added = std::make_shared<Added>(std::max(Storage, bytes.size()));
        m_addedUsed = 0;
    }
    std::memcpy(m_added->data() + m_addedUsed, bytes.data(), bytes.size());
    unsigned char lacks = 0; // what the rows look for: known now, while the bytes are at hand
    for (const ByteClass what : {ByteClass::Space, ByteClass::CarriageReturn, ByteClass::High})
        if (findIn(bytes.data(), 0, bytes.size(), what) == bytes.size())
            lacks |= static_cast<unsigned char>(what);
    if (index > 0) {
        Piece &before = m_pieces[index - 1];
        // Both tests matter: the piece must lie in the current storage and end at the write
        // position, or lengthening it would show bytes that belong elsewhere.
        if (before.source == m_added && before.offset + before.length == m_addedUsed) {
            before.length += bytes.size();
            // The joined piece lacks only what both parts lack, so typing a space after a word
            // clears the Space bit.
            before.lacks &= lacks;
            m_addedUsed += bytes.size();
            return;
        }
    }
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(index),
                    Piece{pos, m_added, m_addedUsed, bytes.size(), lacks});
    m_addedUsed += bytes.size();
}

void PieceText::replace(std::size_t pos, std::size_t count, std::string_view bytes)
{
    // A range past the end is clamped, so a position beyond the text appends.
    pos = std::min(pos, m_size);
    count = std::min(count, m_size - pos);
    const std::size_t first = cutAt(pos);
    // Cutting at the far end adds a piece only after `first`, so that index stays right.
    const std::size_t last = cutAt(pos + count);
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
    std::size_t moved = first; // the first piece after the edit
    if (!bytes.empty()) {
        const std::size_t before = m_pieces.size();
        insertNew(pos, first, bytes);
        // Grows by one when the new bytes became a piece, and by nothing when they lengthened the
        // one before.
        moved += m_pieces.size() - before;
    }
    // Putting 5 bytes in place of 3 at position 10 of a single 20-byte piece leaves the tail's
    // start at 13; delta 2 moves it to 15, and the size becomes 22.
    const auto delta = std::ptrdiff_t(bytes.size()) - std::ptrdiff_t(count);
    for (std::size_t k = moved; k < m_pieces.size(); ++k)
        m_pieces[k].start = std::size_t(std::ptrdiff_t(m_pieces[k].start) + delta);
    m_size = std::size_t(std::ptrdiff_t(m_size) + delta);
}

void PieceText::read(std::size_t pos, std::size_t count, char *out) const
{
    // An empty text has no piece for pieceAt() to find, so this must come first. Otherwise the
    // range must lie within the text, as nothing is clamped here.
    if (count == 0)
        return;
    for (std::size_t k = pieceAt(pos); count > 0; ++k) {
        const Piece &piece = m_pieces[k];
        const std::size_t skip = pos - piece.start;
        const std::size_t n = std::min(count, piece.length - skip);
        if (const char *bytes = piece.source->stored())
            std::memcpy(out, bytes + piece.offset + skip, n);
        else
            piece.source->read(piece.offset + skip, n, out);
        out += n;
        pos += n;
        count -= n;
    }
}

const char *PieceText::stored() const
{
    // An empty text gives a non-null pointer, since null means the bytes have to be read.
    if (m_pieces.size() != 1)
        return m_pieces.empty() ? "" : nullptr;
    const char *bytes = m_pieces.front().source->stored();
    return bytes ? bytes + m_pieces.front().offset : nullptr;
}

bool PieceText::plain() const
{
    // Asks about whole sources, not just the ranges in use, so the answer can be false although
    // the bytes shown are plain.
    return std::all_of(m_pieces.begin(), m_pieces.end(), [](const Piece &piece) {
        return piece.source->plain() || piece.source->onlyWordBytes();
    });
}

bool PieceText::onlyWordBytes() const
{
    return std::all_of(m_pieces.begin(), m_pieces.end(),
                       [](const Piece &piece) { return piece.source->onlyWordBytes(); });
}

std::size_t PieceText::find(std::size_t from, std::size_t to, ByteClass what) const
{
    to = std::min(to, m_size);
    if (from >= to)
        return to;
    const auto bit = static_cast<unsigned char>(what);
    for (std::size_t k = pieceAt(from); k < m_pieces.size() && m_pieces[k].start < to; ++k) {
        const Piece &piece = m_pieces[k];
        if (piece.lacks & bit)
            continue;
        const std::size_t lo = std::max(from, piece.start) - piece.start;
        const std::size_t hi = std::min(to, piece.start + piece.length) - piece.start;
        const std::size_t hit = piece.source->find(piece.offset + lo, piece.offset + hi, what);
        // The hit is a position in the source: with start 100 and offset 40, a hit at 47 is text
        // position 107.
        if (hit < piece.offset + hi)
            return piece.start + hit - piece.offset;
        // The bit may be set only if the whole piece was searched; a partial search says nothing
        // about the rest.
        if (lo == 0 && hi == piece.length) {
            piece.lacks |= bit;
        } else if (hi == piece.length && hi - lo >= WorthKnowing) { // its tail holds none: a piece of its own
            splitKnowing(k, lo, bit, false);
            // Steps over the tail just cut off, which has been searched already.
            ++k;
        }
    }
    return to;
}

std::size_t PieceText::afterLast(std::size_t from, std::size_t to, ByteClass what) const
{
    to = std::min(to, m_size);
    if (from >= to)
        return from;
    const auto bit = static_cast<unsigned char>(what);
    // Goes backwards from the piece holding the last byte of the range, until a piece ends at or
    // before `from`.
    for (std::size_t k = pieceAt(to - 1) + 1; k-- > 0 && m_pieces[k].start + m_pieces[k].length > from;) {
        const Piece &piece = m_pieces[k];
        if (piece.lacks & bit)
            continue;
        const std::size_t lo = std::max(from, piece.start) - piece.start;
        const std::size_t hi = std::min(to, piece.start + piece.length) - piece.start;
        const std::size_t hit = piece.source->afterLast(piece.offset + lo, piece.offset + hi, what);
        // The source returns the start of the range when it finds nothing, so only a larger
        // position is a match.
        if (hit > piece.offset + lo)
            return piece.start + hit - piece.offset;
        // After a cut the searched head stays at k, so the loop's own decrement moves on
        // correctly, without the extra step find() takes.
        if (lo == 0 && hi == piece.length)
            piece.lacks |= bit;
        else if (lo == 0 && hi >= WorthKnowing) // its head holds none: a piece of its own
            splitKnowing(k, hi, bit, true);
    }
    return from;
}

std::shared_ptr<const ByteSource> PieceText::whole() const
{
    // The piece must cover its source from end to end; a source that is only partly used would
    // give the caller bytes outside the text.
    if (m_pieces.size() != 1 || m_pieces.front().offset != 0 || m_pieces.front().length != m_size ||
        m_pieces.front().source->size() != m_size)
        return nullptr;
    return m_pieces.front().source;
}

bool PieceText::allStored() const
{
    return std::all_of(m_pieces.begin(), m_pieces.end(),
                       [](const Piece &piece) { return piece.source->stored() != nullptr; });
}

// Cuts piece k at `at` (from its start); the head or the tail is known to hold no byte of `bit`. The text
// stays the same bytes, so searches that only read may do it.
void PieceText::splitKnowing(std::size_t k, std::size_t at, unsigned char bit, bool head) const
{
    Piece &piece = m_pieces[k];
    Piece tail{piece.start + at, piece.source, piece.offset + at, piece.length - at, piece.lacks};
    piece.length = at;
    if (head)
        piece.lacks |= bit;
    else
        tail.lacks |= bit;
    // Inserting may move the vector's storage, so references to pieces, the callers' included,
    // must not be used after this.
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(k) + 1, std::move(tail));
}

std::size_t PieceText::heldBytes() const
{
    // Several pieces can share one source, which is counted once and at its full size.
    std::unordered_set<const ByteSource *> seen;
    std::size_t held = 0;
    for (const Piece &piece : m_pieces)
        if (piece.source->stored() && seen.insert(piece.source.get()).second)
            held += piece.source->size();
    return held;
}
