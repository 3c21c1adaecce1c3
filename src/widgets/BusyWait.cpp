/*
 * Polls the owner's work from a timer on the window's thread, so the event loop keeps running
 * meanwhile. start() sets the timer and an application-wide event filter; each tick runs the
 * owner's check, which answers with stillGoing() or end(). m_waiting and m_shown make end()
 * harmless to repeat.
 */
#include "BusyWait.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimerEvent>

namespace {
constexpr int ShowAfterMs = 500;
constexpr int CheckEveryMs = 10;
} // namespace

BusyWait::BusyWait(std::function<void()> check, std::function<void()> escape)
    : m_check(std::move(check)), m_escape(std::move(escape))
{
}

BusyWait::~BusyWait()
{
    end();
}

void BusyWait::start()
{
    end();
    m_waiting = true;
    m_waited.start();
    m_timer.start(CheckEveryMs, this);
    QCoreApplication::instance()->installEventFilter(this); // Escape stops the work wherever the focus is
}

void BusyWait::end()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_timer.stop();
    // The application object may already be gone when a late destructor gets here.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // Override cursors stack, so exactly one is taken off for the one stillGoing() put on.
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}

bool BusyWait::stillGoing()
{
    if (!m_shown && m_waited.elapsed() >= ShowAfterMs) {
        m_shown = true;
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    return m_shown;
}

void BusyWait::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        m_check();
    else
        QObject::timerEvent(event);
}

bool BusyWait::eventFilter(QObject *watched, QEvent *event)
{
    if (m_waiting && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_escape();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
