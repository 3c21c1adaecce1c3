#pragma once
// The Wayland clipboard and primary selection, for bytes, on the toolkit's own connection to the compositor
// (taking ownership needs the serial of a recent input event, which only a client with a focused window
// gets): a queue, a seat, a keyboard, a pointer and data devices of our own on that connection, served by a
// thread of our own, so the toolkit's queue never sees our objects' events and the window never waits.
//
// Another program reading what Zerone copied gets it from the area's bytes, shared and never copied in
// advance: each request's pipe is written by a thread of its own, without blocking, in pieces made as they
// are written (plain ASCII as it is, other text as UTF-8 or Latin-1). A reader that stops reading is given
// up on after 30 s of silence; one that goes away ends only its own transfer. Reading another program's
// text happens in the background (BackgroundRead). Standard C++, POSIX and libwayland-client only.

#include "BackgroundRead.h"
#include "ByteSource.h"
#include "ClipboardRoute.h"

#include <chrono>
#include <cstddef>
#include <memory>

struct wl_display;

namespace WaylandSelection {

using Which = ClipboardRoute::Which;

// Starts serving on `display`, the toolkit's connection (once; later calls say how the first went). False
// when the compositor offers no data device or no seat: then nothing here does anything.
bool start(wl_display *display);
// Whether start() succeeded and the connection still works.
bool available();
// The clipboard route over what start() set up (the functions below); null when it did not succeed.
std::unique_ptr<ClipboardRoute> route();
// Ends the thread and every transfer, and destroys our objects; call it before the connection closes.
void stop();

// Makes the program the owner of `which`, serving bytes [from, to) of `bytes` until another owner takes
// over. Whether the compositor took it: false without an input event to take it with, or where it has no
// primary selection.
bool own(Which which, std::shared_ptr<const ByteSource> bytes, std::size_t from, std::size_t to);
// Whether what `which` holds now is text (or our own bytes).
bool hasText(Which which);

// A read of what `which` holds, in the background: our own bytes as they are; another owner is asked for the
// best text it lists (our bytes, UTF-8, Latin-1, TEXT, text/plain) and its answer converted into the areas'
// bytes (a line break becomes CR LF, every character goes through CodePage). Null when unavailable.
std::unique_ptr<BackgroundRead> startReading(Which which);

// How long a reader may take nothing before it is given up on (30 s unless a test sets it).
void setIdleLimit(std::chrono::milliseconds limit);

} // namespace WaylandSelection
