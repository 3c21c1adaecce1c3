#pragma once
// The one rule for line breaks between the areas and other programs' text. The areas keep a line break as
// CR LF; the platform's text (the clipboard, a drop) has "\n". Out, each CR LF becomes "\n" and a lone CR or
// LF stays as it is; in, "\n" and "\r\n" become CR LF and a lone CR stays. For any kind of character unit.
// Standard C++ only.

#include <cstddef>
#include <string_view>

namespace LineBreak {

// Out: whether the units of `text` at `i` are a CR LF, which the platform's text writes as one "\n".
template <typename Unit> constexpr bool isCrLfAt(const Unit *text, std::size_t size, std::size_t i)
{
    return text[i] == Unit('\r') && i + 1 < size && text[i + 1] == Unit('\n');
}

// In: the bytes a "\n" at `i` of the platform's text adds to the areas' bytes: CR LF, or the LF alone after
// a CR, which went across as itself.
template <typename Unit> constexpr std::string_view forLineFeedAt(const Unit *text, std::size_t i)
{
    return i > 0 && text[i - 1] == Unit('\r') ? "\n" : "\r\n";
}

// Windows' own text (the Unicode text of its clipboard) ends a line with CR LF: there each "\n" of the
// platform's text above is written as these two. Read back, Windows' text goes in as it is: its CR LF is a
// "\r\n", which becomes CR LF as above.
inline constexpr std::string_view WindowsLineEnd = "\r\n";

} // namespace LineBreak
