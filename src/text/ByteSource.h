#pragma once
// Bytes that may exist only as a rule until someone needs them stored: the digits of a Convert are eight
// per byte of the text they come from, and are drawn, counted, copied and served from that text; only an
// edit makes them real. A source never changes once made, so any thread may read it. Standard C++ only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::size_t size() const = 0;
    // Writes bytes [pos, pos + count) to `out`.
    virtual void read(std::size_t pos, std::size_t count, char *out) const = 0;
    // The bytes themselves when they are stored, else null.
    virtual const char *stored() const { return nullptr; }
    // True when the bytes are plain ASCII with no space, CR or LF (digits): they wrap at the width, and
    // are the same as UTF-8 text.
    virtual bool plain() const { return false; }

    char at(std::size_t pos) const
    {
        char c = 0;
        read(pos, 1, &c);
        return c;
    }
};

// Stored bytes, shared.
class StoredBytes final : public ByteSource
{
public:
    explicit StoredBytes(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)) {}
    std::size_t size() const override { return m_bytes->size(); }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        m_bytes->copy(out, count, pos);
    }
    const char *stored() const override { return m_bytes->data(); }

private:
    std::shared_ptr<const std::string> m_bytes;
};
