// A clipboard owner that misbehaves in one way, for the tests of a paste that waits: it takes the clipboard,
// says "owned" on stdout, and answers every request for text as its mode says, until it is killed.
//   dies      starts sending in pieces, then ends
//   endless   sends pieces of 1000 bytes for ever
//   format32  answers text in 32-bit units, which text never comes in
#include "XcbClient.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD"), utf8 = intern(c, "UTF8_STRING"),
                     targets = intern(c, "TARGETS"), incr = intern(c, "INCR");
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::cout << "owned" << std::endl;

    xcb_window_t reader = XCB_WINDOW_NONE;
    xcb_atom_t readerProperty = XCB_ATOM_NONE;
    const std::string piece(1000, '1');
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
            xcb_atom_t answered = request.property;
            if (request.target == targets) {
                const xcb_atom_t list[] = {targets, utf8};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    XCB_ATOM_ATOM, 32, 2, list);
            } else if (request.target == utf8 && mode == "format32") {
                const std::uint32_t units[] = {0x31313131, 0x31313131};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, utf8, 32,
                                    2, units);
            } else if (request.target == utf8) {
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
                const std::uint32_t size = 1'000'000;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incr, 32,
                                    1, &size);
                reader = request.requestor;
                readerProperty = request.property;
            } else {
                answered = XCB_ATOM_NONE;
            }
            answerRequest(c, request, answered);
            if (request.target == utf8 && mode == "dies") {
                std::free(event);
                xcb_disconnect(c);
                return 0; // in the middle of it
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto &notify = *reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (notify.window == reader && notify.atom == readerProperty &&
                notify.state == XCB_PROPERTY_DELETE) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, reader, readerProperty, utf8, 8,
                                    std::uint32_t(piece.size()), piece.data());
                xcb_flush(c);
            }
        }
        std::free(event);
    }
    return 0;
}
