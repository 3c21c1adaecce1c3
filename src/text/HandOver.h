#pragma once
// Requests handed from the program's thread to a thread that serves them, each answered before the asker
// goes on (or given up on after a while): how the platform clipboards take ownership on their own threads.
// Both sides hold the serving object's mutex when they call in. Standard C++ only.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

template <class Request> class HandOver
{
public:
    // On the asking thread, `lock` held: queues `request`, calls `wake` (without the lock) so the serving
    // thread looks, and waits until it has been served. Whether it was within `timeout`; `lock` is held
    // again.
    template <class Wake>
    bool ask(std::unique_lock<std::mutex> &lock, Request request, Wake wake,
             std::chrono::milliseconds timeout)
    {
        m_pending.push_back(std::move(request));
        const std::size_t ticket = ++m_asked;
        lock.unlock();
        wake();
        lock.lock();
        return m_served.wait_for(lock, timeout, [&] { return m_done >= ticket; });
    }

    // On the serving thread, `lock` held: serves every request asked so far with `serve` (called without
    // the lock), then lets their askers go on. Whether there were any.
    template <class Serve> bool serve(std::unique_lock<std::mutex> &lock, Serve serve)
    {
        if (m_pending.empty())
            return false;
        std::vector<Request> pending;
        pending.swap(m_pending);
        const std::size_t upTo = m_asked;
        lock.unlock();
        for (Request &request : pending)
            serve(request);
        lock.lock();
        m_done = upTo;
        m_served.notify_all();
        return true;
    }

private:
    std::vector<Request> m_pending;
    std::size_t m_asked = 0, m_done = 0;
    std::condition_variable m_served;
};
