#pragma once
// The way the text areas' bytes reach the platform's clipboard and primary selection, and another program's
// text comes back: one implementation per platform (X11, Wayland, Windows, and the toolkit's clipboard
// where none of those can be reached), chosen once when the program starts. What lies above it never
// knows which. The platform's own routes serve the areas' bytes straight from their source, made into the
// asked-for text piece by piece (OutgoingText), and hand a read's text back in the encoding it came in, so
// that the code page is applied above them (ClipboardText); the toolkit's route reads the bytes from their
// source when another program first asks, and gives Qt the text whole, as Qt takes it (ByteText).
// Standard C++ only.

#include "BackgroundRead.h"
#include "ByteSource.h"

#include <chrono>
#include <cstddef>
#include <memory>

// The one name for the areas' own bytes on every clipboard, so that nothing at all is lost between two
// areas, or two copies of the program.
inline constexpr const char *ZeroneBytesType = "application/x-zerone-bytes";

class ClipboardRoute
{
public:
    // The clipboard (Copy, Paste), or the primary selection (select, then a middle click elsewhere).
    enum class Which { Clipboard, Primary };

    virtual ~ClipboardRoute() = default;

    // Makes the program the owner of `which`, serving bytes [from, to) of `source` to whoever asks until
    // another owner takes over (and to readers still going on after that). Whether the platform took it:
    // false where it has no such selection, or named another owner.
    virtual bool own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from,
                     std::size_t to) = 0;
    // A read of what `which` holds, on a thread of its own (BackgroundRead), so that an owner that does not
    // answer never holds up the window; null where the platform has no such selection.
    virtual std::unique_ptr<BackgroundRead> startReading(Which which) = 0;
    // Whether `which` seems to hold something to paste, answered at once whatever its owner does: an owner
    // that is stopped or streams endless data never holds up the question.
    virtual bool hasText(Which which) = 0;
    // Whether the platform has a primary selection.
    virtual bool hasPrimary() const = 0;
    // How long a read waits for the owner's first byte, or the next one, before it tells the user the owner
    // does not answer. Each route gives its own value and why.
    virtual std::chrono::milliseconds silenceLimit() const = 0;
};
