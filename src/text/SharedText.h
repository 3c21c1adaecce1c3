#pragma once
// The bytes of a text area and who reads them: the pieces that edits change, the one string they are
// gathered into when somebody needs one, and a count of the readers on other threads (a clipboard serving
// the text), so that the storage is handed over only once nobody reads it. Standard C++ only.

#include "ByteSource.h"
#include "ByteString.h"
#include "PieceText.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

class SharedText
{
public:
    SharedText() = default;
    SharedText(const SharedText &) = delete;
    SharedText &operator=(const SharedText &) = delete;

    // The pieces, for the rows and the searches.
    const PieceText &pieces() const { return m_pieces; }
    std::size_t size() const { return m_pieces.size(); }
    char at(std::size_t pos) const { return m_pieces.at(pos); }
    // Bytes [pos, pos + count) (fewer at the end), stored or not.
    ByteString read(std::size_t pos, std::size_t count) const;
    // How many pieces make up the text (what an edit costs).
    std::size_t pieceCount() const { return m_pieces.pieceCount(); }
    // Whether some of the bytes are not stored: digits that Convert made, read from the text they come from.
    bool isUnstored() const { return !m_pieces.allStored(); }

    // The bytes in one string: the pieces are gathered into one the first time after an edit (and bytes
    // not stored are stored). Gathering changes no byte anyone can see, so it is allowed on a const text.
    const ByteString &whole() const;
    // The bytes in one string, for a reader that may outlive them here: edits never change bytes in memory,
    // so what it holds stays as it is.
    std::shared_ptr<const ByteString> share() const;
    // The bytes as they are now, for such a reader, without gathering or storing them.
    std::shared_ptr<const ByteSource> source() const;
    // Whether a reader still holds the string that whole() gave. Once this says no, everything every reader
    // did with it happened before (see m_readers).
    bool isShared() const { return m_readers->load(std::memory_order_acquire) > 0; }

    // The content becomes `bytes`, one string that nobody reads yet.
    void set(ByteString bytes) { holdAsWhole(std::move(bytes)); }
    // The content becomes what `source` gives, read where it is needed.
    void setSource(std::shared_ptr<const ByteSource> source);
    // Empties the content and hands it over with its storage: nothing unless it was one string that no
    // reader holds.
    ByteString take();
    // Puts `bytes` in place of [pos, pos + count).
    void replace(std::size_t pos, std::size_t count, std::string_view bytes);

private:
    static constexpr std::size_t LargeRemoval = 1 << 20;

    // Makes `bytes` the one string that holds the content, with no reader yet: set() with new bytes, and
    // whole() with the content's own, gathered (which changes nothing anyone sees, hence const).
    void holdAsWhole(ByteString bytes) const;

    mutable PieceText m_pieces;
    // The string that the content was set to or gathered into; while `m_isWhole` says so, it is the content.
    mutable std::shared_ptr<ByteString> m_whole;
    mutable bool m_isWhole = false;
    // How many readers hold m_whole through share() or source(), so that take() hands its storage over only
    // once nobody reads it any more: a reader's letting go is a release, the check an acquire (a
    // shared_ptr's use_count() is a relaxed read, which orders nothing). New strings come with a count of
    // their own.
    mutable std::shared_ptr<std::atomic<long>> m_readers = std::make_shared<std::atomic<long>>(0);
};
