#pragma once
// Bytes [from, to) of a source as another program asks for them, made piece by piece as they are sent: our
// own bytes as they are, or the text as UTF-8 or Latin-1 (each CR LF a "\n", every other byte the character
// CodePage gives it). Nothing is built whole, so serving hundreds of megabytes of digits costs one piece of
// memory; plain ASCII goes out from the source's storage itself. Standard C++ only.

#include "ByteSource.h"
#include "ClipboardText.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class OutgoingText
{
public:
    using Form = ClipboardText::Encoding;

    OutgoingText(std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to, Form form);

    // Whether the text can be given in its form: Latin-1 lacks most characters of most code pages (then
    // the reader should ask for UTF-8). Reads the bytes once, in pieces, for Latin-1 only.
    bool possible() const;
    // The next piece, made from at most `max` bytes of the source (more when a CR LF would be cut);
    // empty once everything was given. The view holds until the next call.
    std::string_view next(std::size_t max);
    // Whether everything was given.
    bool atEnd() const { return m_pos == m_to; }
    // The next piece, at most `max` bytes of text long (more only when a run of CRs would be cut): plain
    // ASCII goes `max` bytes at a time, other text from fewer bytes of the source.
    std::string_view nextAtMost(std::size_t max);
    // A lower bound on the length of the text still to give (exact for plain ASCII that is stored or known
    // to be plain; half the bytes otherwise, as each CR LF becomes one "\n").
    std::size_t sizeAtLeast() const;

private:
    std::string_view sourcePiece(std::size_t pos, std::size_t count);

    std::shared_ptr<const ByteSource> m_source;
    std::size_t m_pos, m_to;
    Form m_form;
    bool m_asIs; // the bytes are the same as the text
    std::string m_read, m_made;
};
