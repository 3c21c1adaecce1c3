#pragma once
// The X11 clipboard and primary selection, for bytes. Another program reading what Zerone copied gets it
// straight from the area's bytes, shared and never copied in advance: plain ASCII (digits) as it is, other
// text made UTF-8 (or Latin-1, for the oldest readers) only when asked; large data goes in pieces (the INCR
// protocol) that every reader takes. We answer what every owner answers: TARGETS, TIMESTAMP, MULTIPLE, the
// text targets and SAVE_TARGETS; ownership is taken at the server's time, and a clear older than it is one
// of an ownership before. At the end a clipboard manager is asked to keep the clipboard.
// A thread of its own, on a connection of its own, answers the requests, so the window stays free while
// another program reads hundreds of megabytes, and a new copy never disturbs a reading still going on.
// Reading takes the owner's UTF-8 text straight from the X server, without a string of characters between.
// Standard C++ and xcb only.

#include "BackgroundRead.h"
#include "ByteSource.h"
#include "ClipboardRoute.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace X11Selection {

using Which = ClipboardRoute::Which;

// Connects to the X server of $DISPLAY on first use; false when there is none (then nothing here does
// anything and the caller uses its toolkit's clipboard).
bool available();

// Makes the program the owner of `which`, serving bytes [from, to) of `bytes`, which it holds until another
// owner takes over and no other program reads them any more. Bytes not stored are made piece by piece.
// Whether the X server named the program the owner: false without a server.
bool own(Which which, std::shared_ptr<const ByteSource> bytes, std::size_t from, std::size_t to);

// Whether the X server names this program the owner of `which` right now.
bool owns(Which which);
// Whether some program owns `which`: the X server answers, never the owner, so a stopped owner holds
// nothing up. Whether the owner has text is known only by asking it, which a read does.
bool hasOwner(Which which);

// The bytes of the text that `which` holds (a line break of the platform becomes CR LF, every character
// goes through CodePage); our own bytes as they are. The owner is asked for the best text it lists (our
// bytes, UTF-8, Latin-1) and read by the type it answers in. False when nobody owns it, the owner has no
// text, or it did not answer in time (one wait for the first answer, one per piece after it): nothing.
std::optional<std::string> read(Which which);

// A read of `which` in the background (BackgroundRead), so that an owner that does not answer never holds
// up the caller; null without an X server.
std::unique_ptr<BackgroundRead> startReading(Which which);

// The clipboard route over the functions above; null where no X server is named ($DISPLAY).
std::unique_ptr<ClipboardRoute> route();

// The size of the pieces large data goes in (at most the program's own); for tests.
void setChunkSize(std::size_t bytes);

} // namespace X11Selection
