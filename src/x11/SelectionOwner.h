#pragma once
// The program's side as the owner of the X11 selections: one per program, answering every request on a
// thread and connection of its own (see X11Selection.h). Internal to this folder.

#include "ByteSource.h"
#include "XcbParts.h"

#include <cstddef>
#include <memory>
#include <string>

namespace X11Selection {

// What one selection serves.
struct Offer
{
    std::shared_ptr<const ByteSource> bytes;
    std::size_t from = 0, to = 0;
    xcb_timestamp_t since = XCB_CURRENT_TIME; // the server time we took the selection at
};

class SelectionOwner
{
public:
    virtual ~SelectionOwner() = default;
    // The program's one owner, started on first use; null without an X server.
    static SelectionOwner *instance();

    // The window the X server names as the owner.
    virtual xcb_window_t window() const = 0;
    // Whether the X server named us the owner of `which` for `offer`: the thread takes it and answers
    // within a second, or the answer is no.
    virtual bool own(Which which, Offer offer) = 0;
    // What we serve for `which` as long as we still own it.
    virtual bool offered(Which which, std::string &bytes) = 0;
    // The size of the pieces large data goes in (at most the connection's own).
    virtual void setChunkSize(std::size_t bytes) = 0;
};

} // namespace X11Selection
