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

// Reads the clipboard's text as UTF8_STRING as another program does, on a connection of its own, in the
// pieces the owner sends (one, or the INCR protocol's for a large text): `asked()` once the request is out
// (or there is no X server), `piece(size)` for each piece. True when the text's end came; false when there
// is no X server, the owner refused or the connection broke.
template <typename Asked, typename Piece> bool readClipboardUtf8(Asked asked, Piece piece)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    struct Disconnect
    {
        xcb_connection_t *c;
        ~Disconnect() { xcb_disconnect(c); }
    } disconnect{c};
    if (xcb_connection_has_error(c)) {
        asked();
        return false;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t property = intern(c, "READER"), incr = intern(c, "INCR");
    xcb_convert_selection(c, window, intern(c, "CLIPBOARD"), intern(c, "UTF8_STRING"), property,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
    asked();
    // Takes the property whole, deleting it (which asks for the next piece); its length, or -1.
    const auto take = [&](xcb_atom_t &type) -> long {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
            nullptr);
        if (!r)
            return -1;
        type = r->type;
        const long length = xcb_get_property_value_length(r);
        std::free(r);
        return length;
    };
    bool pieces = false;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        const int kind = e->response_type & 0x7F;
        const bool notified = kind == XCB_SELECTION_NOTIFY &&
                              reinterpret_cast<xcb_selection_notify_event_t *>(e)->property == property;
        const bool newPiece =
            kind == XCB_PROPERTY_NOTIFY && pieces &&
            reinterpret_cast<xcb_property_notify_event_t *>(e)->state == XCB_PROPERTY_NEW_VALUE;
        std::free(e);
        if (kind == XCB_SELECTION_NOTIFY && !notified)
            return false; // refused
        if (!notified && !newPiece)
            continue;
        xcb_atom_t type = XCB_ATOM_NONE;
        const long length = take(type);
        if (length < 0)
            return false;
        if (notified && type == incr) {
            pieces = true;
            continue;
        }
        if (length > 0)
            piece(std::size_t(length));
        if (!pieces || length == 0)
            return true;
    }
    return false;
}
