// Clipboard data through a pipe, as Wayland hands it over: every byte arrives; a reader that stalls is
// given up on after the idle limit; one that goes away ends the transfer, never the program.
#include "PipeTransfer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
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

} // namespace
