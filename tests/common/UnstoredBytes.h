#pragma once
// Bytes that are not stored where the text area looks for them, as Convert's digits are not: read through
// the source only, which counts how many bytes were read.

#include "ByteSource.h"

#include <string>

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
