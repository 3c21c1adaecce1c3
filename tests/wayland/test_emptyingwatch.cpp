// How a reader of another program's offer learns whether that program has gone: the clipboard's thread
// counts each selection's emptyings and answers a reader's request for a round trip with the compositor.
#include "EmptyingWatch.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using WaylandSelection::EmptyingWatch;
using WaylandSelection::Which;

// The clipboard's thread, as the watch sees it: woken by a reader, it makes its round trip (here none) and
// answers, unless told to stay silent.
class Thread
{
public:
    explicit Thread(EmptyingWatch &watch, bool answers = true) : m_watch(watch), m_answers(answers)
    {
        watch.open([this] { m_woken = true; });
        m_thread = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                if (const std::uint64_t asked = m_watch.asked(); asked && m_answers)
                    m_watch.answered(asked);
                std::this_thread::yield();
            }
        });
    }
    ~Thread() { m_watch.close(); }
    std::atomic<bool> m_woken{false};

private:
    EmptyingWatch &m_watch;
    bool m_answers;
    std::jthread m_thread;
};

const auto never = [] { return false; };

TEST(EmptyingWatch, EachSelectionCountsItsOwnEmptyings)
{
    EmptyingWatch watch;
    watch.emptied(Which::Clipboard);
    watch.emptied(Which::Clipboard);
    watch.emptied(Which::Primary);
    EXPECT_EQ(watch.emptyings(Which::Clipboard), 2u);
    EXPECT_EQ(watch.emptyings(Which::Primary), 1u);
}

TEST(EmptyingWatch, ARoundTripWaitsForTheThreadsAnswer)
{
    EmptyingWatch watch;
    Thread thread(watch);
    EXPECT_TRUE(watch.roundTrip(10s, never));
    EXPECT_TRUE(thread.m_woken);
    EXPECT_EQ(watch.asked(), 0u); // answered: nothing waits
}

TEST(EmptyingWatch, WithoutAnAnswerARoundTripGivesUp)
{
    struct Case
    {
        const char *name;
        bool opened;  // a thread is there to ask
        bool stopped; // the reader is asked to stop
    };
    for (const Case c :
         {Case{"no thread", false, false}, Case{"a silent thread, until the limit", true, false},
          Case{"a silent thread, the reader stopped", true, true}}) {
        SCOPED_TRACE(c.name);
        EmptyingWatch watch;
        std::optional<Thread> thread;
        if (c.opened)
            thread.emplace(watch, false);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(watch.roundTrip(c.stopped ? 10s : 200ms, [&] { return c.stopped; }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
}

TEST(EmptyingWatch, ARoundTripEndsWhenTheThreadGoes)
{
    EmptyingWatch watch;
    std::optional<Thread> thread(std::in_place, watch, false);
    bool woken = false;
    std::thread closer([&] {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!(woken = thread->m_woken) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        thread.reset(); // closes the watch
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(watch.roundTrip(30s, never));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s); // not the whole limit
    closer.join();
    EXPECT_TRUE(woken);
}

} // namespace
