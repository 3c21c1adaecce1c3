#pragma once
// The digits of a text, made when they are asked for: eight per byte need not exist to be drawn, counted,
// copied or served to another program. What Convert gives the output area for a text; the text is shared
// with the input area, which edits a copy of its own from then on.

#include "ByteSource.h"
#include "Conversion.h"

#include <memory>
#include <string>

class EncodedDigits final : public ByteSource
{
public:
    explicit EncodedDigits(std::shared_ptr<const std::string> text) : m_text(std::move(text)) {}
    std::size_t size() const override { return m_text->size() * 8; }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        encodedDigitsAt(*m_text, pos, count, out);
    }
    bool plain() const override { return true; }
    bool onlyWordBytes() const override { return true; }

private:
    std::shared_ptr<const std::string> m_text;
};
