#pragma once
// The thread that serves a connection to a display server (the X server, a Wayland compositor) for the
// clipboard: it sleeps in poll() on the connection and on a wake-up of its own (an eventfd), so that the
// program's thread can hand it work at any moment, and it ends when asked to stop (std::stop_token), woken
// for it. Shared by the X11 and the Wayland clipboard. Standard C++ and POSIX (Linux's eventfd).

#include <cstdint>
#include <poll.h>
#include <stop_token>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

class ServingThread
{
public:
    ServingThread() = default;
    ServingThread(const ServingThread &) = delete;
    ServingThread &operator=(const ServingThread &) = delete;
    ~ServingThread()
    {
        stop();
        if (m_wake >= 0)
            ::close(m_wake);
    }

    // Runs `serve(stop)` on the thread; false when no wake-up could be made (then nothing runs).
    template <class Serve> bool start(Serve serve)
    {
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0)
            return false;
        m_thread = std::jthread(std::move(serve));
        return true;
    }

    // Asks the thread to stop, wakes it, and waits for its end.
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_thread.request_stop();
        wake();
        m_thread.join();
    }

    // Wakes the thread from waitFor(); from any thread.
    void wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    }

    // On the thread: sleeps until `fd` has something to read, wake() is called (or was since the last
    // wait), or `timeoutMs` pass. Whether `fd` has something to read.
    bool waitFor(int fd, int timeoutMs) const
    {
        pollfd fds[] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        ::poll(fds, 2, timeoutMs);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const auto got = ::read(m_wake, &count, sizeof count);
        }
        return fds[0].revents & POLLIN;
    }

private:
    int m_wake = -1;
    std::jthread m_thread; // last: it ends before the wake-up closes
};
