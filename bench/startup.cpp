// Start-up of the real program against a Qt program that shows one empty window: each started in turn
// (A B A B ...) in the X server of $DISPLAY and timed from the start of its process until its window is
// mapped; prints the medians and their ratio. Both are ended once their window shows.
// usage: bench_startup RUNS PROGRAM EMPTY_WINDOW_PROGRAM

#include <algorithm>
#include <chrono>
#include <csignal>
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

// Seconds from starting `program` until a top-level window of it is mapped; negative when none came in
// 20 seconds. The connection stays open from one run to the next: an X server whose last client leaves
// resets itself, and refuses clients for a moment.
double startUp(xcb_connection_t *c, const char *program)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // every earlier event is in
    while (xcb_generic_event_t *stale = xcb_poll_for_event(c))                // what the run before left
        std::free(stale);

    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    const auto deadline = started + std::chrono::seconds(20);
    while (seconds < 0 && Clock::now() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == root && !map->override_redirect && seconds < 0)
                    seconds = std::chrono::duration<double>(Clock::now() - started).count();
            }
            std::free(event);
        }
        if (seconds < 0) {
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 5);
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM EMPTY_WINDOW_PROGRAM\n", argv[0]);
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
    std::vector<double> program, empty;
    startUp(c, argv[2]); // once each first, so that both start from a warm disk cache
    startUp(c, argv[3]);
    for (int i = 0; i < runs; ++i) {
        const double a = startUp(c, argv[2]);
        const double b = startUp(c, argv[3]);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a window did not show\n");
            return 1;
        }
        program.push_back(a);
        empty.push_back(b);
    }
    xcb_disconnect(c);
    const double ours = median(program), theirs = median(empty);
    std::printf("start-up, paired runs, medians of %d: Zerone %.3f s, an empty Qt window %.3f s\n", runs,
                ours, theirs);
    std::printf("start-up: %.2f× an empty Qt window\n", ours / theirs);
    return 0;
}
