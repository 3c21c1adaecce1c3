#include "SharedText.h"

#include "LargeBuffer.h"

#include <algorithm>

void SharedText::holdAsWhole(ByteString bytes) const
{
    m_whole = std::make_shared<ByteString>(std::move(bytes));
    m_readers = std::make_shared<std::atomic<long>>(0);
    m_pieces.assign(std::make_shared<StoredBytes>(m_whole));
    m_isWhole = true;
}

const ByteString &SharedText::whole() const
{
    if (!m_isWhole) {
        ByteString bytes;
        const std::size_t n = m_pieces.size();
        reserveLarge(bytes, n);
        if (const char *stored = m_pieces.stored()) {
            bytes.assign(stored, n);
        } else {
            constexpr std::size_t Chunk = 64 * 1024;
            char chunk[Chunk];
            for (std::size_t done = 0; done < n; done += Chunk) {
                const std::size_t count = std::min(Chunk, n - done);
                m_pieces.read(done, count, chunk);
                bytes.append(chunk, count);
            }
        }
        holdAsWhole(std::move(bytes));
    }
    return *m_whole;
}

namespace {

// A reader's hold on the string, counted: while one lives, take() hands nothing over. Letting go is a
// release, so that everything the reader did with the bytes comes before their storage is used again.
struct Hold
{
    explicit Hold(std::shared_ptr<std::atomic<long>> readers) : count(std::move(readers))
    {
        count->fetch_add(1, std::memory_order_relaxed);
    }
    ~Hold() { count->fetch_sub(1, std::memory_order_release); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    std::shared_ptr<std::atomic<long>> count;
};

// The hold ends after the bytes are let go (members go in reverse order), so that a count of no readers
// means nobody keeps the string either.
struct HeldString
{
    HeldString(std::shared_ptr<const std::string> held, std::shared_ptr<std::atomic<long>> readers)
        : hold(std::move(readers)), bytes(std::move(held))
    {
    }
    Hold hold;
    std::shared_ptr<const std::string> bytes;
};

// The pieces of the text as they were, for a reader on any thread.
class HeldPieces final : public ByteSource
{
public:
    HeldPieces(const PieceText &text, std::shared_ptr<std::atomic<long>> readers)
        : m_hold(std::move(readers)), m_text(text)
    {
    }
    std::size_t size() const override { return m_text.size(); }
    void read(std::size_t pos, std::size_t count, char *out) const override { m_text.read(pos, count, out); }
    const char *stored() const override { return m_text.stored(); }
    bool plain() const override { return m_text.plain(); }
    bool onlyWordBytes() const override { return m_text.onlyWordBytes(); }

private:
    Hold m_hold; // ends after the pieces are let go
    PieceText m_text;
};

} // namespace

std::shared_ptr<const ByteString> SharedText::share() const
{
    whole();
    const auto held = std::make_shared<const HeldString>(m_whole, m_readers);
    return std::shared_ptr<const ByteString>(held, held->bytes.get());
}

std::shared_ptr<const ByteSource> SharedText::source() const
{
    if (m_isWhole)
        return std::make_shared<StoredBytes>(share());
    if (auto whole = m_pieces.whole())
        return whole; // a source that is the whole text (digits)
    return std::make_shared<HeldPieces>(m_pieces, m_readers);
}

ByteString SharedText::read(std::size_t pos, std::size_t count) const
{
    pos = std::min(pos, size());
    count = std::min(count, size() - pos);
    ByteString out(count, '\0');
    m_pieces.read(pos, count, out.data());
    return out;
}

void SharedText::setSource(std::shared_ptr<const ByteSource> source)
{
    take();
    m_pieces.assign(std::move(source));
}

ByteString SharedText::take()
{
    ByteString taken;
    const bool alone = m_isWhole && m_readers->load(std::memory_order_acquire) == 0;
    m_pieces.clear();
    if (alone && m_whole.use_count() == 1)
        taken.swap(*m_whole);
    m_whole = nullptr;
    m_isWhole = false;
    return taken;
}

void SharedText::replace(std::size_t pos, std::size_t count, std::string_view bytes)
{
    m_pieces.replace(pos, count, bytes);
    m_isWhole = false;
    // Pieces keep what they cut out in memory; once that is more than the text itself, the text is
    // gathered into one string of its own (a large deletion costs about as much as that anyway).
    if (count >= LargeRemoval && m_pieces.heldBytes() > 2 * m_pieces.size())
        whole();
}
