#pragma once
// A text made of pieces of sources that never change: the bytes it was given (stored, or digits that are
// only a rule) and the bytes typed or pasted since, which are appended to storage of their own. An edit
// changes which pieces make up the text and never a byte in memory: it costs what it touches, not the size
// of the text, and whoever holds a copy of the pieces (a clipboard serving them) reads them on unchanged,
// on any thread. Standard C++ only.

#include "ByteSource.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class PieceText final : public ByteSource
{
public:
    PieceText() = default;
    // A copy holds the same pieces, and appends what it is given to storage of its own.
    PieceText(const PieceText &other) : m_pieces(other.m_pieces), m_size(other.m_size) {}
    PieceText &operator=(const PieceText &) = delete;

    // The text becomes all of `source`'s bytes.
    void assign(std::shared_ptr<const ByteSource> source);
    void clear();
    // Bytes [pos, pos + count) give way to `bytes`.
    void replace(std::size_t pos, std::size_t count, std::string_view bytes);

    std::size_t size() const override { return m_size; }
    void read(std::size_t pos, std::size_t count, char *out) const override;
    // The bytes, when one stored piece holds them all.
    const char *stored() const override;
    bool plain() const override;
    bool onlyWordBytes() const override;
    // What one search over a piece finds missing is remembered for the piece and the parts it is cut into,
    // so a later search skips it; a long stretch found without it at a piece's end or start becomes a piece
    // of its own. (Which bytes are word bytes depends on the character set, which is chosen once, before any
    // text exists.) So a search, although const, changes how the text is cut into pieces and what they are
    // known to lack: never which bytes the text holds. That is safe because a PieceText belongs to one
    // thread; a reader on another thread gets a copy of the pieces (the sources themselves never change).
    std::size_t find(std::size_t from, std::size_t to, ByteClass what) const override;
    std::size_t afterLast(std::size_t from, std::size_t to, ByteClass what) const override;

    // The source whose bytes are all of the text, when one piece holds them; else null.
    std::shared_ptr<const ByteSource> whole() const;
    // Whether every piece is stored bytes.
    bool allStored() const;
    // How many pieces make up the text: what an edit and a lookup cost.
    std::size_t pieceCount() const { return m_pieces.size(); }
    // The bytes that the pieces' sources keep in memory, used by the text or not.
    std::size_t heldBytes() const;

private:
    struct Piece
    {
        std::size_t start; // in the text
        std::shared_ptr<const ByteSource> source;
        std::size_t offset; // in the source
        std::size_t length;
        mutable unsigned char lacks; // ByteClass bits known to occur nowhere in it
    };
    class Added;
    static constexpr std::size_t WorthKnowing = 64 * 1024;
    void splitKnowing(std::size_t k, std::size_t at, unsigned char bit, bool head) const;
    static unsigned char knownLacks(const ByteSource &source);
    std::size_t pieceAt(std::size_t pos) const;
    std::size_t cutAt(std::size_t pos);
    void insertNew(std::size_t pos, std::size_t index, std::string_view bytes);

    mutable std::vector<Piece> m_pieces; // searches may cut a piece in two (the bytes stay the same)
    std::size_t m_size = 0;
    std::shared_ptr<Added> m_added; // where new bytes go; never shared with a copy
    std::size_t m_addedUsed = 0;
};
