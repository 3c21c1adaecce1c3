#pragma once
// A read of another program's clipboard on a thread of its own, so that an owner that does not answer never
// holds up the caller, who asks state() as often as it likes. The platform's clipboard gives the work to do;
// what the caller sees is the same on every platform. Standard C++ only.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class BackgroundRead
{
public:
    enum class State { Going, Done, NoText, TimedOut, OwnerGone, TooLarge, Stopped };

    // What the work sees of the caller: whether to stop, and where to count the bytes that came.
    class Progress
    {
    public:
        bool stopped() const { return m_stop.load(); }
        const std::atomic<bool> &stopFlag() const { return m_stop; }
        // Counts the bytes that came so far; false when memory has no room for more (see roomFor), and the
        // work then ends with TooLarge.
        bool received(std::size_t bytes);

    private:
        friend class BackgroundRead;
        std::atomic<bool> m_stop{false};
        std::atomic<std::size_t> m_received{0};
        std::size_t m_nextLook = 0; // the count at which the memory is looked at again
    };

    // Whether a paste of `bytes` still leaves room: the text itself, what the area makes of it, and the
    // eight digits per byte the window may yet make and serve of it must fit in the memory the system has
    // available now (MemAvailable), with a margin. Always true where the system does not say.
    static bool roomFor(std::size_t bytes);
    // Makes roomFor() judge against `bytes` of available memory in place of the system's (0: the system's
    // again); for tests.
    static void setAvailableMemory(std::size_t bytes);

    // The work, on the thread: it puts the bytes into `out` and returns Done, or returns how it ended
    // without them. It looks at progress.stopped() at least every 50 ms.
    using Work = std::function<State(Progress &progress, std::string &out)>;

    explicit BackgroundRead(Work work);
    // A read that ended as it began, without a thread: Done with `bytes`, or NoText without them (a
    // clipboard that answers on the caller's thread, as the toolkit's does).
    explicit BackgroundRead(std::optional<std::string> bytes);
    // Stops the work (within 50 ms) and waits for the thread; an answer that comes later is dropped.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead &) = delete;
    BackgroundRead &operator=(const BackgroundRead &) = delete;

    // Going, then Done (the bytes are there), NoText (nobody holds the clipboard or it holds no text),
    // TimedOut (the owner did not answer, or stopped sending, for the route's silence limit:
    // ClipboardRoute::silenceLimit()), OwnerGone (the owner went away before it sent everything),
    // TooLarge (memory has no room for what keeps coming) or Stopped.
    State state() const;
    // The bytes that came so far.
    std::size_t received() const;
    // The bytes, once Done; empty otherwise.
    std::string take();

private:
    struct Shared
    {
        Progress progress;
        std::atomic<State> state{State::Going};
        std::string bytes; // written by the thread before `state` leaves Going
    };
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
