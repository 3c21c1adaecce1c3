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

// What a reader knows of the program whose text it reads: whether that program has gone (left the
// compositor, which then empties the selection it held).
class OwnerWatch
{
public:
    virtual ~OwnerWatch() = default;
    // Whether it is known to have gone, as far as heard so far; cheap, asked at every piece.
    virtual bool goneSoFar() = 0;
    // Whether it had gone by now, once whatever the compositor did before now has been heard.
    virtual bool goneByNow() = 0;
};

// Reads `fd` (which it closes) to its end into `out`, counting what came in `progress`: Done at the end,
// TimedOut when nothing came for `idle`, Stopped when asked to stop (seen within 50 ms).
//
// A pipe's end looks the same whether the owner ended its text or went away in the middle of it. With an
// `owner` to ask, the end is OwnerGone when the owner had gone by then, unless bytes came after the pipe
// had been emptied once it was known to be gone: those were written by a process that outlived it (a
// helper of its own, as wl-copy's cat), whose end is its own.
BackgroundRead::State receive(int fd, std::string &out, std::chrono::milliseconds idle,
                              BackgroundRead::Progress &progress, OwnerWatch *owner = nullptr);

} // namespace PipeTransfer
