/*
 * Runs one background paste at a time: start() takes ownership of the read, BusyWait is given
 * check() to look at its state and stop() to cancel it, and a non-null m_read marks a wait as
 * active. Every ending goes through stop(), which does nothing when no read is held.
 */
#include "PasteWait.h"

#include "Dialogs.h"

#include <QWidget>

PasteWait::PasteWait(QWidget *area, Arrived arrived) : m_area(area), m_arrived(std::move(arrived)) {}

PasteWait::~PasteWait()
{
    stop();
}

void PasteWait::start(std::unique_ptr<BackgroundRead> read, std::optional<std::size_t> at)
{
    stop();
    m_read = std::move(read);
    m_at = at;
    m_wait.start(); // Escape ends it
    check();        // a read that ended as it began gives its bytes now
}

void PasteWait::stop()
{
    if (!m_read)
        return;
    m_wait.end();
    m_read.reset(); // a read still going on stops; what it would bring later is dropped
    m_area->update();
}

QString PasteWait::note() const
{
    if (!m_read || !m_wait.shows())
        return {};
    // Megabytes are decimal here: 2,500,000 bytes show as 2.5 MB.
    const std::size_t received = m_read->received();
    return received == 0
               ? QStringLiteral("Waiting for the clipboard... Esc stops")
               : QStringLiteral("Pasting %1 MB... Esc stops").arg(double(received) / 1e6, 0, 'f', 1);
}

void PasteWait::check()
{
    if (!m_read)
        return;
    using State = BackgroundRead::State;
    switch (m_read->state()) {
    case State::Going:
        if (m_wait.stillGoing())
            m_area->update();
        return;
    case State::Done: {
        // The bytes and position are taken out first, because stop() destroys the read; m_arrived
        // runs last, so a paste it starts is not ended here.
        ByteString bytes = m_read->take();
        const std::optional<std::size_t> at = m_at;
        stop();
        m_arrived(std::move(bytes), at);
        return;
    }
    case State::TimedOut:
        // The wait ends before the box opens, so a check() arriving while it shows finds no read
        // and returns.
        stop();
        Dialogs::current().messageBox(m_area, ownerSilentMessage());
        return;
    case State::OwnerGone:
        stop();
        Dialogs::current().messageBox(m_area, ownerGoneMessage());
        return;
    case State::TooLarge: {
        const std::size_t received = m_read->received();
        stop();
        Dialogs::current().messageBox(m_area, tooLargeMessage(received));
        return;
    }
    case State::NoText:
    case State::Stopped:
        stop();
        return;
    }
}
