#include "OutgoingText.h"

#include "ClipboardText.h"

#include <algorithm>

OutgoingText::OutgoingText(std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to,
                           Form form)
    : m_source(std::move(source)), m_pos(from), m_to(to), m_form(form),
      m_asIs(form == Form::Bytes || m_source->plain())
{
}

std::string_view OutgoingText::sourcePiece(std::size_t pos, std::size_t count)
{
    if (const char *stored = m_source->stored())
        return {stored + pos, count};
    m_read.resize(count);
    m_source->read(pos, count, m_read.data());
    return m_read;
}

bool OutgoingText::possible() const
{
    if (m_form != Form::Latin1 || m_asIs)
        return true;
    OutgoingText probe(m_source, m_pos, m_to, Form::Utf8);
    for (std::string_view piece = probe.next(1 << 20); !piece.empty(); piece = probe.next(1 << 20)) {
        std::string text(piece);
        if (!ClipboardText::toLatin1(text))
            return false;
    }
    return true;
}

std::string_view OutgoingText::nextAtMost(std::size_t max)
{
    max = std::max<std::size_t>(max, 3);
    if (!m_asIs && m_form == Form::Utf8 &&
        !ClipboardText::isPlain(sourcePiece(m_pos, std::min(max, m_to - m_pos))))
        max /= 3; // a character of the code page is at most three bytes of UTF-8
    return next(max);
}

std::size_t OutgoingText::sizeAtLeast() const
{
    const std::size_t size = m_to - m_pos;
    if (m_asIs)
        return size;
    if (const char *stored = m_source->stored())
        if (ClipboardText::isPlain(std::string_view(stored + m_pos, size)))
            return size;
    return size / 2;
}

std::string_view OutgoingText::next(std::size_t max)
{
    std::size_t count = std::min(std::max<std::size_t>(max, 1), m_to - m_pos);
    if (count == 0)
        return {};
    if (m_asIs) {
        const std::string_view piece = sourcePiece(m_pos, count);
        m_pos += count;
        return piece;
    }
    // A CR at the piece's end may start a line break: it goes with what follows it, up to a byte that is
    // not a CR.
    while (m_pos + count < m_to && m_source->at(m_pos + count - 1) == '\r')
        ++count;
    const std::string_view bytes = sourcePiece(m_pos, count);
    m_pos += count;
    if (ClipboardText::isPlain(bytes))
        return bytes;
    m_made = ClipboardText::fromBytes(bytes);
    if (m_form == Form::Latin1)
        ClipboardText::toLatin1(m_made); // possible() said every character fits
    return m_made;
}
