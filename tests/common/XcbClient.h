#pragma once
// What the X11 test programs do as bare xcb clients: name atoms, and answer a selection request.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// The atom of `name`, made if need be; XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// Tells the requestor that its request was answered in `property` (XCB_ATOM_NONE: refused).
inline void answerRequest(xcb_connection_t *c, const xcb_selection_request_event_t &request,
                          xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    xcb_flush(c);
}
