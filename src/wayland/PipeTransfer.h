#pragma once
// Clipboard data through a pipe, both ways, as Wayland hands it over: the owner writes into a pipe that the
// reader passed through the compositor. Both ends are handled without blocking, a piece at a time, so that
// a peer that stalls costs only the thread that serves it and is given up on after an idle limit. A reader
// that goes away ends only its own transfer: SIGPIPE is held back on the writing thread. Standard C++ and
// POSIX only.

#include "BackgroundRead.h"
#include "OutgoingText.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace PipeTransfer {

enum class Sent { All, ReaderGone, Stalled, Stopped };

// Writes `text` to `fd` (which it closes) in pieces of at most `piece` bytes of the source, waiting at most
// `idle` for the reader to take each one; `stop` ends it within 50 ms.
Sent send(int fd, OutgoingText text, std::chrono::milliseconds idle, const std::atomic<bool> &stop,
          std::size_t piece = 256 * 1024);

// What a reader can ask about the program whose text it reads.
class OwnerWatch
{
public:
    virtual ~OwnerWatch() = default;
    // Whether it had gone by now (left the compositor, which then empties the selection it held), once
    // whatever the compositor did before now has been heard.
    virtual bool goneByNow() = 0;
};

// An owner that sent nothing for this long before its pipe ended had stopped in the middle.
inline constexpr std::chrono::milliseconds OwnerStall{250};

// Reads `fd` (which it closes) to its end into `out`, counting what came in `progress`: Done at the end,
// TimedOut when nothing came for `idle`, Stopped when asked to stop (seen within 50 ms).
//
// A pipe's end looks the same whether the owner ended its text or went away in the middle of it. With an
// `owner` to ask, an end that comes before any byte or after `stall` without one, from an owner that had
// gone by then, is OwnerGone: an owner that went away before it sent anything, or stopped in the middle and
// was ended (as X11 tells it, where the end of a text is a message of its own). An owner that ends its text
// closes the pipe as it writes the last byte, even one that then ends at once (a paste-once owner, as
// `wl-copy -o`: its going comes a moment after the end, too close to be told from one ended while it sends).
// One ended while it streams is not told apart.
BackgroundRead::State receive(int fd, std::string &out, std::chrono::milliseconds idle,
                              BackgroundRead::Progress &progress, OwnerWatch *owner = nullptr,
                              std::chrono::milliseconds stall = OwnerStall);

} // namespace PipeTransfer
