#include "BackgroundRead.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

std::atomic<std::size_t> availableForTests{0};

// The memory the system has available now, in bytes; 0 where it does not say.
std::size_t availableMemory()
{
    if (const std::size_t set = availableForTests.load())
        return set;
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line))
        if (line.rfind("MemAvailable:", 0) == 0) {
            std::istringstream fields(line.substr(13));
            std::size_t kb = 0;
            fields >> kb;
            return kb * 1024;
        }
    return 0;
}

} // namespace

bool BackgroundRead::roomFor(std::size_t bytes)
{
    const std::size_t available = availableMemory();
    // Per byte: the text as it came and as the area's bytes (2), the room the area sets aside as it takes
    // them in (1), and the eight digits of a Convert, which another program may ask to be served (8); and
    // a quarter of what is available is left to the rest of the system.
    constexpr std::size_t PerByte = 11;
    return available == 0 || bytes <= available / 4 * 3 / PerByte;
}

void BackgroundRead::setAvailableMemory(std::size_t bytes)
{
    availableForTests = bytes;
}

bool BackgroundRead::Progress::received(std::size_t bytes)
{
    m_received.store(bytes);
    // The memory is looked at again after every 16 MB, or sooner once little is left.
    if (bytes < m_nextLook)
        return true;
    if (!roomFor(bytes))
        return false;
    m_nextLook = bytes + std::min<std::size_t>(16u << 20, bytes / 8 + (1u << 20));
    return true;
}

BackgroundRead::BackgroundRead(Work work) : m_shared(std::make_shared<Shared>())
{
    m_thread = std::thread([shared = m_shared, work = std::move(work)] {
        std::string bytes;
        const State ended = work(shared->progress, bytes);
        // The bytes are stored before the state is set, because take() relies on Done meaning they
        // are there.
        if (ended == State::Done)
            shared->bytes = std::move(bytes);
        shared->state = ended == State::Going ? State::NoText : ended;
    });
}

BackgroundRead::BackgroundRead(std::optional<std::string> bytes) : m_shared(std::make_shared<Shared>())
{
    if (bytes) {
        m_shared->progress.received(bytes->size());
        m_shared->bytes = std::move(*bytes);
    }
    m_shared->state = bytes ? State::Done : State::NoText;
}

BackgroundRead::~BackgroundRead()
{
    // The stop request must precede the join, which waits for the work to return.
    m_shared->progress.m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

BackgroundRead::State BackgroundRead::state() const
{
    return m_shared->state;
}

std::size_t BackgroundRead::received() const
{
    return m_shared->progress.m_received;
}

std::string BackgroundRead::take()
{
    return state() == State::Done ? std::move(m_shared->bytes) : std::string();
}
