#pragma once
// Replacing many lines of a text area at once, as a language file does: exactly what replacing them one
// after another would give (each replacement re-wraps the text after it, and a line that no longer exists
// when its turn comes is left alone), in time that follows the lines touched instead of the whole text
// once per line. Standard C++ only.

#include "RowLayout.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct LineReplacement
{
    std::size_t line;
    std::string_view bytes; // put in place of the line's characters; its line break stays
};

struct LinesReplaced
{
    std::size_t count = 0;    // replacements made
    std::size_t from = 0;     // the text before this position did not change
    std::size_t removed = 0;  // old bytes from `from` on that gave way
    std::size_t inserted = 0; // new bytes from `from` on that took their place
    std::size_t smallest = 0; // the smallest size the text had along the way
};

// Replaces in `text`, laid out by `layout` (which must be up to date; it is not updated here), each line of
// `lines` in turn. The lines must be in ascending order. Lines are as RowLayout::lineCount() counts them.
// `step` is how many old bytes are taken into the edited stretch at a time (0: a few rows' worth); the
// result does not depend on it.
LinesReplaced replaceLinesIn(std::string &text, const RowLayout &layout,
                             std::span<const LineReplacement> lines, std::size_t step = 0);
// The same, leaving `text` as it is: the whole new text goes to `replaced` (when a line was replaced).
LinesReplaced replaceLinesIn(const ByteSource &text, const RowLayout &layout,
                             std::span<const LineReplacement> lines, std::string &replaced,
                             std::size_t step = 0);
