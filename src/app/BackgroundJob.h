#pragma once
// Work that the window waits for without stopping, as it waits for a paste (BusyWait): the work runs on a
// thread of its own; after half a second a small note over an area says what goes on and how much is done
// ("... Esc stops") and the pointer shows that the program is busy; Escape anywhere in the program asks the
// work to stop. When the work has ended, `finished` runs on the window's thread.

#include "BusyWait.h"

#include <QString>
#include <QWidget>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

class BackgroundJob
{
public:
    // What the work sees of the window: whether to stop, and where to count what it has done.
    struct Progress
    {
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> done{0};
    };
    using Work = std::function<void(Progress &progress)>;
    // The note for how much is done; `stopped` when Escape (or stop()) ended the work.
    using Note = std::function<QString(std::size_t done)>;
    using Finished = std::function<void(bool stopped)>;

    // The note shows over the lower right corner of `area`.
    explicit BackgroundJob(QWidget *area);
    // Stops the work and waits for its thread; `finished` is not called.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    // Starts `work`, after stopping (and waiting for) a job still going, whose `finished` is then not called.
    void start(Work work, Note note, Finished finished);
    // Asks the work to stop; `finished` comes once it has.
    void stop();
    // Stops the work and waits for its thread; `finished` is not called.
    void cancel();
    bool isRunning() const { return m_shared != nullptr; }
    // The note shown now, or empty.
    QString note() const;

private:
    struct Shared
    {
        Progress progress;
        std::atomic<bool> ended{false};
    };
    void check();
    void end();

    QWidget *m_area;
    QWidget *m_noteWidget;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    Note m_note;
    Finished m_finished;
    BusyWait m_wait{[this] { check(); }, [this] { stop(); }};
};
