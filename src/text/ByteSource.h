#pragma once
// Bytes that may exist only as a rule until someone needs them stored: the digits of a Convert are eight
// per byte of the text they come from, and are drawn, counted, copied and served from that text; only an
// edit makes them real. A source that holds its bytes (StoredBytes, the digits) never changes once made, so
// any thread may read it; ViewedBytes and StringBytes read bytes that someone else keeps, and change when
// those do. Standard C++ only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The bytes that the rows and the word moves look for.
enum class ByteClass : unsigned char {
    Space = 1,          // ' '
    CarriageReturn = 2, // '\r', the start of a line break
    NotWord = 4,        // anything but a letter, a digit or "_" (CodePage::isWordByte)
    NotSpace = 8,       // anything but ' '
    High = 16,          // 0x80 and above: not ASCII
};

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::size_t size() const = 0;
    // Writes bytes [pos, pos + count) to `out`.
    virtual void read(std::size_t pos, std::size_t count, char *out) const = 0;
    // The bytes themselves when they are stored, else null.
    virtual const char *stored() const { return nullptr; }
    // True when the bytes are plain ASCII with no space, CR or LF: they wrap at the width, and are the same
    // as UTF-8 text.
    virtual bool plain() const { return false; }
    // True when every byte is an ASCII letter, digit or "_" (digits): plain, and one word.
    virtual bool onlyWordBytes() const { return false; }

    // The first byte of `what` in [from, to), or `to` when there is none.
    virtual std::size_t find(std::size_t from, std::size_t to, ByteClass what) const;
    // The position after the last byte of `what` in [from, to), or `from` when there is none.
    virtual std::size_t afterLast(std::size_t from, std::size_t to, ByteClass what) const;
    // Whether the bytes, whatever they are, hold no byte of `what`; known without reading them.
    bool lacks(ByteClass what) const;

    char at(std::size_t pos) const
    {
        char c = 0;
        read(pos, 1, &c);
        return c;
    }
};

// The same searches over bytes in memory.
std::size_t findIn(const char *bytes, std::size_t from, std::size_t to, ByteClass what);
std::size_t afterLastIn(const char *bytes, std::size_t from, std::size_t to, ByteClass what);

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

// Bytes in memory that someone else keeps, for as long as they stay as they are.
class ViewedBytes final : public ByteSource
{
public:
    explicit ViewedBytes(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t size() const override { return m_bytes.size(); }
    void read(std::size_t pos, std::size_t count, char *out) const override { m_bytes.copy(out, count, pos); }
    const char *stored() const override { return m_bytes.data(); }

private:
    std::string_view m_bytes;
};

// The bytes of a string that someone else keeps, as they are whenever they are read.
class StringBytes final : public ByteSource
{
public:
    explicit StringBytes(const std::string &bytes) : m_bytes(bytes) {}
    std::size_t size() const override { return m_bytes.size(); }
    void read(std::size_t pos, std::size_t count, char *out) const override { m_bytes.copy(out, count, pos); }
    const char *stored() const override { return m_bytes.data(); }

private:
    const std::string &m_bytes;
};
