// Start-up of the real program against two Qt programs: a window with the same kinds of controls, written
// with Qt's own widgets, and one empty window. Each is started in turn (A B C A B C ...) in the X server of
// $DISPLAY and timed from the start of its process until its window is mapped and until the window's
// content is first painted; prints the medians and their ratios. Each program is ended once it has painted.
// usage: bench_startup RUNS PROGRAM SAME_CONTROLS_PROGRAM EMPTY_WINDOW_PROGRAM
// A program may be a script (the Windows build runs its programs through Wine).

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Times
{
    double mapped = -1, painted = -1;
};

// Whether the window's content has been painted: until its program draws, a window that the program gave no
// background shows the private X server's black root where it lies; a painted window is mostly other colours.
bool painted(xcb_connection_t *c, xcb_window_t window)
{
    // The part of the window that is on the screen (a window partly off it has no image).
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return false;
    const int left = std::max(0, -int(geometry->x)), top = std::max(0, -int(geometry->y));
    const int right = std::min(int(geometry->width), int(screen->width_in_pixels) - geometry->x);
    const int bottom = std::min(int(geometry->height), int(screen->height_in_pixels) - geometry->y);
    std::free(geometry);
    if (right <= left || bottom <= top)
        return false;
    auto *image = xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(left),
                                                    std::int16_t(top), std::uint16_t(right - left),
                                                    std::uint16_t(bottom - top), 0x00FFFFFF),
                                      nullptr);
    if (!image)
        return false;
    const auto length = std::size_t(xcb_get_image_data_length(image)) / 4;
    const auto *pixels = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image));
    std::size_t black = 0;
    for (std::size_t i = 0; i < length; ++i)
        black += (pixels[i] & 0x00FFFFFF) == 0;
    std::free(image);
    return length > 0 && black < length / 2;
}

bool showsPixels(xcb_connection_t *c, xcb_window_t window)
{
    auto *attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool shows = attributes && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    std::free(attributes);
    return shows;
}

// From starting `program` until a top-level window of it is mapped and painted; negative times when that did
// not happen in 30 seconds. The connection stays open from one run to the next: an X server whose last
// client leaves resets itself, and refuses clients for a moment.
Times startUp(xcb_connection_t *c, const char *program)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // every earlier event is in
    while (xcb_generic_event_t *stale = xcb_poll_for_event(c))                // what the run before left
        std::free(stale);

    const auto started = Clock::now();
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // A program may be given with one argument after a space.
        std::string path = program, argument;
        if (const auto space = path.find(' '); space != std::string::npos) {
            argument = path.substr(space + 1);
            path.resize(space);
        }
        if (argument.empty())
            execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
        else
            execl(path.c_str(), path.c_str(), argument.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    Times times;
    xcb_window_t window = XCB_NONE;
    const auto deadline = started + std::chrono::seconds(30);
    while (times.painted < 0 && Clock::now() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Qt maps an input-only window of its own beside the one it shows.
                if (map->event == root && !map->override_redirect && showsPixels(c, map->window)) {
                    if (window == XCB_NONE)
                        times.mapped = since();
                    window = map->window;
                }
            }
            std::free(event);
        }
        if (window != XCB_NONE && painted(c, window)) {
            times.painted = since();
            break;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, window == XCB_NONE ? 5 : 2);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return times;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: %s RUNS PROGRAM SAME_CONTROLS_PROGRAM EMPTY_WINDOW_PROGRAM "
                     "\"SAME_CONTROLS_PROGRAM ARGUMENT\" (the same controls in the program's fonts)\n",
                     argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    // Windows that the root gets as children, mapped, are reported.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, XCB_CW_EVENT_MASK,
                                 &mask);
    constexpr int Programs = 4;
    constexpr std::array<const char *, Programs> names = {"Zerone", "a Qt window with the same controls",
                                                          "an empty Qt window", "the same in Zerone's fonts"};
    std::array<std::vector<double>, Programs> mapped, painted;
    for (int p = 0; p < Programs; ++p)
        startUp(c, argv[2 + p]); // once each first, so that all start from a warm disk cache
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < Programs; ++p) {
            const Times t = startUp(c, argv[2 + p]);
            if (t.painted < 0) {
                std::fprintf(stderr, "%s: %s\n", names[p],
                             t.mapped < 0 ? "no window showed" : "never painted");
                return 1;
            }
            mapped[p].push_back(t.mapped);
            painted[p].push_back(t.painted);
        }
    }
    xcb_disconnect(c);
    std::printf("start-up, paired runs, medians of %d, until mapped / until painted:\n", runs);
    for (int p = 0; p < Programs; ++p)
        std::printf("  %-36s %.3f s / %.3f s\n", names[p], median(mapped[p]), median(painted[p]));
    const double ours = median(painted[0]), same = median(painted[1]), empty = median(painted[2]),
                 sameFonts = median(painted[3]);
    std::printf("start-up: the same controls %.2f× an empty Qt window\n", same / empty);
    std::printf("start-up: %.2f× the same controls in Zerone's fonts\n", ours / sameFonts);
    std::printf("start-up: %.2f× a Qt window with the same controls\n", ours / same);
    return 0;
}
