#pragma once
// Bytes of CodePage as the platform's UTF-8 text and back, for the clipboard. Out, each CR LF becomes "\n"
// and every other byte the UTF-8 of its character; in, "\n" and "\r\n" become CR LF, a lone CR stays,
// and every other character goes through CodePage (a malformed sequence is one "?"). Plain ASCII without
// line feeds is the same either way, and checked for in one pass. Standard C++ only.

#include <string>
#include <string_view>

namespace ClipboardText {

// True when `text` is the same bytes as CodePage text and as UTF-8: ASCII with no CR and no LF.
bool isPlain(std::string_view text);
std::string fromBytes(std::string_view bytes);
std::string toBytes(std::string_view utf8);
// As above; plain text is handed back as it is, without a copy.
std::string toBytes(std::string &&utf8);

// Latin-1 (ISO 8859-1, the X11 STRING type) and UTF-8, in place. toLatin1 expects well-formed UTF-8 and
// returns false, leaving `text` as it was, when a character lies beyond U+00FF.
bool toLatin1(std::string &text);
std::string fromLatin1(std::string_view latin1);

// How text travels through a clipboard: the areas' own bytes as they are, UTF-8, or Latin-1.
enum class Encoding { Bytes, Utf8, Latin1 };
// Text that came from a clipboard in `encoding`, as the areas' bytes.
std::string fromEncoding(std::string &&text, Encoding encoding);

} // namespace ClipboardText
