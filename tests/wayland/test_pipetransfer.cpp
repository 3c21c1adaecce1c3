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

// The owner as the reader hears of it: gone from a moment the test chooses, or only once asked at the end.
class FakeOwner final : public PipeTransfer::OwnerWatch
{
public:
    std::atomic<bool> gone{false}, goneWhenAsked{false};
    bool goneSoFar() override { return gone; }
    bool goneByNow() override { return gone || goneWhenAsked; }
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

// The end of a pipe is the owner's going away when the owner had gone by then, unless bytes came after the
// pipe had been emptied once it was known to be gone (a helper of the owner's that lives on).
TEST(PipeTransfer, AnEndAfterTheOwnerWentAwayIsItsGoingAway)
{
    struct Case
    {
        const char *name;
        bool goneWhileSending;    // known to the reader before the second piece
        bool thirdPieceAfterward; // written once the reader emptied the pipe after the second
        bool goneWhenAsked;       // heard of only when the reader asks at the end
        BackgroundRead::State expected;
    };
    const Case cases[] = {
        {"the owner lives on", false, true, false, BackgroundRead::State::Done},
        {"the owner had gone by the end", false, false, true, BackgroundRead::State::OwnerGone},
        {"the owner went away while it sent", true, false, false, BackgroundRead::State::OwnerGone},
        {"a helper writes on after the owner went away", true, true, true, BackgroundRead::State::Done},
    };
    const std::string piece(100 * 1024, 'p');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe;
        FakeOwner owner;
        owner.goneWhenAsked = c.goneWhenAsked;
        std::thread writer([&] {
            ASSERT_EQ(::write(pipe.write, piece.data(), piece.size()), ssize_t(piece.size()));
            waitUntilRead(pipe.write);
            owner.gone = c.goneWhileSending;
            ASSERT_EQ(::write(pipe.write, piece.data(), piece.size()), ssize_t(piece.size()));
            if (c.thirdPieceAfterward) {
                waitUntilRead(pipe.write);
                ASSERT_EQ(::write(pipe.write, piece.data(), piece.size()), ssize_t(piece.size()));
            }
            ::close(pipe.write);
        });
        std::string got;
        BackgroundRead::Progress progress;
        EXPECT_EQ(PipeTransfer::receive(pipe.read, got, 5s, progress, &owner), c.expected);
        writer.join();
        EXPECT_EQ(got.size(), piece.size() * (c.thirdPieceAfterward ? 3 : 2));
    }
}

} // namespace
