// Clipboard data through a pipe, as Wayland hands it over: every byte arrives; a reader that stalls is
// given up on after the idle limit; one that goes away ends the transfer, never the program.
#include "PipeTransfer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

OutgoingText textOf(const std::string &bytes)
{
    return OutgoingText(std::make_shared<StoredBytes>(std::make_shared<const std::string>(bytes)), 0,
                        bytes.size(), OutgoingText::Form::Bytes);
}

struct Pipe
{
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
};

TEST(PipeTransfer, EveryByteArrivesInPieces)
{
    const std::string bytes(3 << 20, 'x');
    Pipe pipe;
    std::atomic<bool> stop{false};
    PipeTransfer::Sent sent{};
    std::thread writer([&] { sent = PipeTransfer::send(pipe.write, textOf(bytes), 5s, stop, 4096); });
    std::string got;
    BackgroundRead::Progress progress;
    EXPECT_EQ(PipeTransfer::receive(pipe.read, got, 5s, progress), BackgroundRead::State::Done);
    writer.join();
    EXPECT_EQ(sent, PipeTransfer::Sent::All);
    EXPECT_EQ(got, bytes);
}

TEST(PipeTransfer, AReaderThatStallsIsGivenUpOnAfterTheIdleLimit)
{
    Pipe pipe;
    std::atomic<bool> stop{false};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(PipeTransfer::send(pipe.write, textOf(std::string(4 << 20, 'x')), 200ms, stop),
              PipeTransfer::Sent::Stalled);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    ::close(pipe.read);
}

TEST(PipeTransfer, AReaderThatGoesAwayEndsOnlyItsTransfer)
{
    Pipe pipe;
    ::close(pipe.read); // a write now raises SIGPIPE, which must not end the program
    std::atomic<bool> stop{false};
    EXPECT_EQ(PipeTransfer::send(pipe.write, textOf("gone"), 1s, stop), PipeTransfer::Sent::ReaderGone);
}

TEST(PipeTransfer, AnOwnerThatSaysNothingTimesOut)
{
    Pipe pipe;
    std::string got;
    BackgroundRead::Progress progress;
    EXPECT_EQ(PipeTransfer::receive(pipe.read, got, 200ms, progress), BackgroundRead::State::TimedOut);
    ::close(pipe.write);
}

// The owner as the reader finds it when it asks: gone or not.
class FakeOwner final : public PipeTransfer::OwnerWatch
{
public:
    explicit FakeOwner(bool gone) : m_gone(gone) {}
    bool goneByNow() override
    {
        ++asked;
        return m_gone;
    }
    std::atomic<int> asked{0};

private:
    bool m_gone;
};

// Waits until the reader has taken everything written so far.
void waitUntilRead(int writeEnd)
{
    for (int left = 1; left > 0;) {
        ::ioctl(writeEnd, FIONREAD, &left);
        if (left > 0)
            std::this_thread::yield();
    }
}

// The end of a pipe is the owner's going away when the owner had gone by then and had sent nothing at all, or
// nothing for a while before the end; an end right after the last byte is the owner's own, gone or not (it
// may end as soon as it has sent everything).
TEST(PipeTransfer, AnEndAfterTheOwnerStoppedAndWentAwayIsItsGoingAway)
{
    struct Case
    {
        const char *name;
        bool sendsAPiece;
        bool silentBeforeTheEnd; // the reader had taken everything, and nothing more came for a while
        bool gone;               // the owner had gone by the end
        BackgroundRead::State expected;
    };
    const Case cases[] = {
        {"stopped in the middle, then went away", true, true, true, BackgroundRead::State::OwnerGone},
        {"stopped in the middle, then ended its text", true, true, false, BackgroundRead::State::Done},
        {"ended its text with the last byte, then went away", true, false, true, BackgroundRead::State::Done},
        {"ended its text with the last byte", true, false, false, BackgroundRead::State::Done},
        {"went away before it sent anything", false, false, true, BackgroundRead::State::OwnerGone},
        {"sent an empty text", false, false, false, BackgroundRead::State::Done},
    };
    constexpr auto Stall = 20ms;
    const std::string piece(100 * 1024, 'p');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe;
        FakeOwner owner(c.gone);
        std::thread writer([&] {
            if (c.sendsAPiece) {
                ASSERT_EQ(::write(pipe.write, piece.data(), piece.size()), ssize_t(piece.size()));
            }
            if (c.silentBeforeTheEnd) {
                waitUntilRead(pipe.write);
                std::this_thread::sleep_for(Stall * 5); // the owner's silence, which makes it stopped
            }
            ::close(pipe.write);
        });
        std::string got;
        BackgroundRead::Progress progress;
        EXPECT_EQ(
            PipeTransfer::receive(pipe.read, got, 5s, progress, &owner, c.silentBeforeTheEnd ? Stall : 5s),
            c.expected);
        writer.join();
        EXPECT_EQ(got, c.sendsAPiece ? piece : std::string());
        // No round trip after an end that comes with the last byte.
        EXPECT_EQ(owner.asked, c.silentBeforeTheEnd || !c.sendsAPiece ? 1 : 0);
    }
}

} // namespace
