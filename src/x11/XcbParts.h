#pragma once
// What the owner and the reader of the X11 selections share: the atoms they use, an owning type for what
// xcb hands over, one wait for an event, a window of their own and the owner of a selection. Internal to
// this folder. Standard C++ and xcb only.

#include "X11Selection.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace X11Selection {

using Clock = std::chrono::steady_clock;

// An xcb reply or event, which xcb hands over to be freed with free(): freed when it goes out of scope.
struct FreeWithFree
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeWithFree>;
using Event = Owned<xcb_generic_event_t>;

// Waits on `c` for an event that `wanted` accepts and returns it; every other event goes to `other`. Null
// once `deadline()` has passed, `stopped()` says so or the connection fails; `timedOut`, when given, says
// whether it was the deadline. Sleeps at most `slice` at a time, so a stop is seen that soon.
template <class Wanted, class Other, class Deadline, class Stopped>
Event waitForEvent(xcb_connection_t *c, Wanted wanted, Other other, Deadline deadline, Stopped stopped,
                   std::chrono::milliseconds slice, bool *timedOut = nullptr)
{
    for (;;) {
        xcb_flush(c);
        while (Event event{xcb_poll_for_event(c)}) {
            if (wanted(event.get()))
                return event;
            other(event.get());
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline() - Clock::now());
        if (timedOut)
            *timedOut = left.count() <= 0;
        if (left.count() <= 0 || stopped() || xcb_connection_has_error(c))
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<long long>(left.count(), slice.count())));
    }
}

// The atoms both sides use, interned on one connection.
struct Atoms
{
    xcb_atom_t clipboard, targets, utf8, text, plainUtf8, plain, bytes, incr, property, manager, saveTargets,
        timestamp, multiple, atomPair, null, clock;

    explicit Atoms(xcb_connection_t *c)
    {
        const char *names[] = {"CLIPBOARD",
                               "TARGETS",
                               "UTF8_STRING",
                               "TEXT",
                               "text/plain;charset=utf-8",
                               "text/plain",
                               ZeroneBytesType,
                               "INCR",
                               "ZERONE_SELECTION",
                               "CLIPBOARD_MANAGER",
                               "SAVE_TARGETS",
                               "TIMESTAMP",
                               "MULTIPLE",
                               "ATOM_PAIR",
                               "NULL",
                               "ZERONE_CLOCK"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t k = 0; k < std::size(names); ++k)
            cookies[k] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[k])), names[k]);
        xcb_atom_t *out[] = {&clipboard, &targets,  &utf8,     &text,    &plainUtf8,   &plain,
                             &bytes,     &incr,     &property, &manager, &saveTargets, &timestamp,
                             &multiple,  &atomPair, &null,     &clock};
        static_assert(std::size(names) == std::size(out));
        for (std::size_t k = 0; k < std::size(names); ++k) {
            const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[k], nullptr));
            *out[k] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
    }
    xcb_atom_t selection(Which which) const
    {
        return which == Which::Clipboard ? clipboard : xcb_atom_t(XCB_ATOM_PRIMARY);
    }
};

inline xcb_window_t makeWindow(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}

inline xcb_window_t ownerOf(xcb_connection_t *c, xcb_atom_t selection)
{
    const Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace X11Selection
