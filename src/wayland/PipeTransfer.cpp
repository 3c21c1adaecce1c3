#include "PipeTransfer.h"

#include "LargeBuffer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace PipeTransfer {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int StopCheckMs = 50;

// Waits until `fd` is ready for `events`; false when `idle` passed first or `stopped` says so.
template <class Stopped>
bool waitReady(int fd, short events, Clock::time_point deadline, Stopped stopped, bool &timedOut)
{
    for (;;) {
        if (stopped())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            return false;
        }
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min<long long>(left.count(), StopCheckMs)));
        if (n > 0)
            return true; // ready, or an error or hang-up that the next read or write reports
        if (n < 0 && errno != EINTR)
            return true;
    }
}

// Holds SIGPIPE back on this thread while it lives; one raised by a write to a reader that went away is
// taken before the thread's mask is put back, so it never reaches the program.
class SigpipeHeld
{
public:
    SigpipeHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeHeld()
    {
        const timespec none{0, 0};
        while (sigtimedwait(&m_pipe, nullptr, &none) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeHeld(const SigpipeHeld &) = delete;
    SigpipeHeld &operator=(const SigpipeHeld &) = delete;

private:
    sigset_t m_pipe, m_old;
};

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // A larger pipe takes a piece in fewer turns of both sides; where the system refuses, it stays.
        ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
    }
    ~Fd() { ::close(m_fd); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Once a first megabyte says much is coming, room for much is set aside at once, as address space only:
// pages no byte reaches are never touched, and the storage never moves as the data comes.
constexpr std::size_t Large = std::size_t(256) << 20;
void setAsideRoom(std::string &out)
{
    try {
        std::string room;
        reserveLarge(room, Large);
        room = out; // within the room
        out.swap(room);
    } catch (const std::bad_alloc &) {
    }
}

} // namespace

Sent send(int fd, OutgoingText text, std::chrono::milliseconds idle, const std::atomic<bool> &stop,
          std::size_t piece)
{
    const SigpipeHeld held;
    const Fd out(fd);
    bool timedOut = false;
    const auto stopped = [&] { return stop.load(); };
    for (std::string_view bytes = text.next(piece); !bytes.empty(); bytes = text.next(piece)) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(out.get(), bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(std::size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return Sent::ReaderGone; // EPIPE, or any other end of the pipe
            if (!waitReady(out.get(), POLLOUT, Clock::now() + idle, stopped, timedOut))
                return timedOut ? Sent::Stalled : Sent::Stopped;
        }
    }
    return Sent::All;
}

BackgroundRead::State receive(int fd, std::string &out, std::chrono::milliseconds idle,
                              BackgroundRead::Progress &progress, OwnerWatch *owner,
                              std::chrono::milliseconds stall)
{
    const Fd in(fd);
    constexpr std::size_t Piece = 1 << 20;
    bool roomSetAside = false;
    bool timedOut = false;
    auto lastByte = Clock::now();
    const auto stopped = [&] { return progress.stopped(); };
    for (;;) {
        if (!waitReady(in.get(), POLLIN, Clock::now() + idle, stopped, timedOut))
            return timedOut ? BackgroundRead::State::TimedOut : BackgroundRead::State::Stopped;
        const std::size_t before = out.size();
        if (before >= Piece && !roomSetAside) {
            setAsideRoom(out);
            roomSetAside = true;
        }
        out.resize(before + Piece); // within the room set aside, or the string grows as it must
        const ssize_t n = ::read(in.get(), out.data() + before, Piece);
        out.resize(before + std::size_t(std::max<ssize_t>(n, 0)));
        if (n == 0)
            return owner && (out.empty() || Clock::now() - lastByte >= stall) && owner->goneByNow()
                       ? BackgroundRead::State::OwnerGone
                       : BackgroundRead::State::Done;
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return BackgroundRead::State::NoText;
        if (n > 0)
            lastByte = Clock::now();
        if (!progress.received(out.size()))
            return BackgroundRead::State::TooLarge;
    }
}

} // namespace PipeTransfer
