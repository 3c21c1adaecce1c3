#pragma once
// The Windows clipboard, for bytes, without the toolkit's copies. Copy offers the text by delayed rendering:
// nothing is made until a program asks, and then only what it asks for, piece by piece from the area's bytes
// (OutgoingText, as on every platform) into the one block Windows hands over (UTF-16, two bytes per
// character of the code page); at exit the text is made once so that it outlives the program. Paste reads
// on a thread of its own, so that an owner that is slow to render never holds up the window. This route
// only turns UTF-8 into Windows' UTF-16 and back (Unicode) and writes a line break as Windows does
// (LineBreak); the code page is applied above it. Standard C++ and the Win32 API only.

#include "BackgroundRead.h"
#include "ByteSource.h"
#include "ClipboardRoute.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace WindowsClipboard {

// Makes the program the clipboard's owner, offering bytes [from, to) of `bytes` as Unicode text (the text
// OutgoingText makes of them, each line break as CR LF) and as the program's own bytes. False when the
// clipboard could not be opened (another program held it for a second).
bool own(std::shared_ptr<const ByteSource> bytes, std::size_t from, std::size_t to);

// Whether the clipboard holds text (ours, or Unicode or ANSI text of another program).
bool hasText();

// The clipboard's text as the areas' bytes: ours as they are, another program's Unicode text as UTF-8 through
// ClipboardText ("\r\n" and a lone "\n" become CR LF, a surrogate without its pair U+FFFD). None when it
// holds no text.
std::optional<std::string> read();

// The same in the background (BackgroundRead): a program that is slow to render its text never holds up
// the caller. Windows hands the text over whole, so there is no progress to watch: one that has not
// answered within the route's silence limit is given up on.
std::unique_ptr<BackgroundRead> startReading();

// The clipboard route over the functions above (Windows has no primary selection).
std::unique_ptr<ClipboardRoute> route();

} // namespace WindowsClipboard
