#pragma once
// The window waiting for work without stopping (a paste from another program, a save, reading a language
// file): a check every 10 ms while the work goes on; after half a second the wait shows, with the busy
// pointer and the note that its owner draws; Escape anywhere in the program asks the work to stop, and
// goes no further. What the work is, what its note says and where the note is drawn are the owner's.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <functional>

class BusyWait : public QObject
{
public:
    // `check` runs on the window's thread every 10 ms while the wait lasts: it looks at the work, and calls
    // stillGoing() or end(). `escape` runs when Escape is pressed anywhere in the program meanwhile.
    BusyWait(std::function<void()> check, std::function<void()> escape);
    // Ends the wait.
    ~BusyWait() override;
    BusyWait(const BusyWait &) = delete;
    BusyWait &operator=(const BusyWait &) = delete;

    // Starts waiting (again, after ending a wait still going).
    void start();
    // Ends the wait: no more checks, Escape is the window's again, the busy pointer goes.
    void end();
    bool isWaiting() const { return m_waiting; }
    // Says the work still goes: once half a second has passed since start(), the wait shows from then on
    // (the busy pointer). Whether it shows.
    bool stillGoing();
    // Whether the wait shows: its note is to be drawn.
    bool shows() const { return m_shown; }

protected:
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_check, m_escape;
    bool m_waiting = false;
    bool m_shown = false;
    QElapsedTimer m_waited;
    QBasicTimer m_timer;
};
