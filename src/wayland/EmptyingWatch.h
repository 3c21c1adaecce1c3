#pragma once
// What the Wayland clipboard's thread and its readers share to learn whether an
// owner has gone (see WaylandConnection.h). Standard C++ only.

#include "ClipboardRoute.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace WaylandSelection {

using Which = ClipboardRoute::Which;
using namespace std::chrono_literals;

// How a read learns whether the program whose offer it reads has gone: a compositor empties the selection
// that a client held when the client goes away, and says so to the focused client. The thread counts each
// selection's emptyings; a reader compares with the count when it began, after asking the thread for a
// round trip with the compositor when it must know what happened before now. Shared by the thread and the
// readers, which may outlast the connection (then nothing more is known).
class EmptyingWatch
{
public:
    // On the thread: the compositor emptied `which` (the shared state's lock held, so that a reader's count
    // and the offer it reads agree).
    void emptied(Which which)
    {
        std::lock_guard lock(m_mutex);
        ++m_emptied[std::size_t(which)];
    }
    std::uint64_t emptyings(Which which)
    {
        std::lock_guard lock(m_mutex);
        return m_emptied[std::size_t(which)];
    }
    // On a reader: waits until the thread has made a round trip begun after now, `stopped()` asked every 50
    // ms; false when none came within `timeout`, the reader was stopped, or the connection is gone.
    template <class Stopped> bool roundTrip(std::chrono::milliseconds timeout, Stopped stopped)
    {
        std::unique_lock lock(m_mutex);
        if (!m_wake)
            return false;
        const std::uint64_t ticket = ++m_asked;
        m_wake();
        for (auto left = timeout; left > 0ms && !stopped(); left -= 50ms)
            if (m_answered.wait_for(lock, 50ms, [&] { return m_done >= ticket || !m_wake; }))
                return m_done >= ticket;
        return false;
    }
    // On the thread: the round trips asked for so far (0: none waits), then answered() once one was made.
    std::uint64_t asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked > m_done ? m_asked : 0;
    }
    void answered(std::uint64_t upTo)
    {
        std::lock_guard lock(m_mutex);
        m_done = std::max(m_done, upTo);
        m_answered.notify_all();
    }
    // The thread is there to ask (`wake` wakes it) from open() until close().
    void open(std::function<void()> wake)
    {
        std::lock_guard lock(m_mutex);
        m_wake = std::move(wake);
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_wake = nullptr;
        m_answered.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::array<std::uint64_t, 2> m_emptied{};
    std::uint64_t m_asked = 0, m_done = 0;
    std::function<void()> m_wake;
};

} // namespace WaylandSelection
