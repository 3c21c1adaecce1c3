// Another program reading the clipboard's text, for bench_copy: it counts the bytes and times the longest
// gap between two pieces (from its request until the first). Prints "bytes N gap MS took S".
//   clipboard_reader x11     reads the X11 clipboard as UTF8_STRING itself, in the pieces the owner sends
//   clipboard_reader stdin   reads its input to the end (wl-paste's output), in the pieces the pipe gives
#include "XcbClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Gaps
{
    Clock::time_point start = Clock::now(), last = start;
    double longest = 0;
    std::size_t bytes = 0;
    void piece(std::size_t size)
    {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        bytes += size;
    }
    int print() const
    {
        std::printf("bytes %zu gap %.1f took %.3f\n", bytes, longest,
                    std::chrono::duration<double>(last - start).count());
        return 0;
    }
};

int readInput()
{
    Gaps gaps;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(0, buffer.data(), buffer.size());
        if (n <= 0)
            return n == 0 ? gaps.print() : 1;
        gaps.piece(std::size_t(n));
    }
}

int readX11()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t property = intern(c, "READER"), incr = intern(c, "INCR");
    Gaps gaps;
    xcb_convert_selection(c, window, intern(c, "CLIPBOARD"), intern(c, "UTF8_STRING"), property,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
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
            return 1; // refused
        if (!notified && !newPiece)
            continue;
        xcb_atom_t type = XCB_ATOM_NONE;
        const long length = take(type);
        if (length < 0)
            return 1;
        if (notified && type == incr) {
            pieces = true;
            continue;
        }
        if (length > 0)
            gaps.piece(std::size_t(length));
        if (!pieces || length == 0)
            return gaps.print();
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    return mode == "x11" ? readX11() : mode == "stdin" ? readInput() : 2;
}
