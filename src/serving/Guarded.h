#pragma once
// Data that two threads share, reachable only with its mutex held: lock() gives a handle through which the
// data is read and changed, and which unlocks when it goes. What the mutex guards is the type itself, not
// a comment beside it. Standard C++ only.

#include <mutex>

template <class T> class Guarded
{
public:
    class Locked
    {
    public:
        T *operator->() const { return m_data; }
        T &operator*() const { return *m_data; }
        // The lock itself, for a condition variable or a hand-over that waits on it.
        std::unique_lock<std::mutex> &guard() { return m_lock; }

    private:
        friend class Guarded;
        Locked(std::mutex &mutex, T &data) : m_lock(mutex), m_data(&data) {}
        std::unique_lock<std::mutex> m_lock;
        T *m_data;
    };

    Locked lock() { return Locked(m_mutex, m_data); }

private:
    std::mutex m_mutex;
    T m_data;
};
