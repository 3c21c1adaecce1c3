#pragma once
// Bytes that are not stored where the text area looks for them, as Convert's digits are not: read through
// the source only.

#include "ByteSource.h"

#include <string>

// Given bytes, read through the source, which counts how many bytes were read.
class UnstoredBytes final : public ByteSource
{
public:
    // What the source says of its bytes: nothing, plain (no space or line break), or digits (one word).
    enum class Kind { Any, Plain, Digits };
    explicit UnstoredBytes(std::string bytes, Kind kind = Kind::Digits)
        : m_bytes(std::move(bytes)), m_kind(kind)
    {
    }
    std::size_t size() const override { return m_bytes.size(); }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        bytesRead += count;
        m_bytes.copy(out, count, pos);
    }
    bool plain() const override { return m_kind != Kind::Any; }
    bool onlyWordBytes() const override { return m_kind == Kind::Digits; }

    mutable std::size_t bytesRead = 0;

private:
    std::string m_bytes;
    Kind m_kind;
};

// Digits made as they are read, of any size, never stored: a "1" at every position that is a multiple of
// `period`, "0" elsewhere.
class MadeDigits final : public ByteSource
{
public:
    MadeDigits(std::size_t size, std::size_t period) : m_size(size), m_period(period) {}
    std::size_t size() const override { return m_size; }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        for (std::size_t k = 0; k < count; ++k)
            out[k] = (pos + k) % m_period == 0 ? '1' : '0';
    }
    bool plain() const override { return true; }
    bool onlyWordBytes() const override { return true; }

private:
    std::size_t m_size, m_period;
};
