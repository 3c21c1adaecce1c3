#include "BackgroundRead.h"

BackgroundRead::BackgroundRead(Work work) : m_shared(std::make_shared<Shared>())
{
    m_thread = std::thread([shared = m_shared, work = std::move(work)] {
        std::string bytes;
        const State ended = work(shared->progress, bytes);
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
