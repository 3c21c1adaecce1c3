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
    Gaps gaps;
    return readClipboardUtf8([] {}, [&](std::size_t size) { gaps.piece(size); }) ? gaps.print() : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    return mode == "x11" ? readX11() : mode == "stdin" ? readInput() : 2;
}
