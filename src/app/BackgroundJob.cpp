/*
 * Runs one piece of work at a time on its own thread and shows its progress as a note over an
 * area. start() gives the work a shared block of progress and an ended flag; each check() then
 * either refreshes the note or, once the flag is set, joins the thread and reports the result. An
 * empty m_shared means that no job is running.
 */
#include "BackgroundJob.h"

#include "ByteMemo.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The note as the text areas draw theirs while a paste waits: small, in the colours of a tooltip, a shade
// darker, framed, in the area's lower right corner.
class NoteWidget : public QWidget
{
public:
    NoteWidget(QWidget *area, const BackgroundJob *job) : QWidget(area), m_job(job)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(ByteMemo::pasteNoteFont());
        hide();
    }
    void follow()
    {
        const QString text = m_job->note();
        if (text.isEmpty()) {
            hide();
            return;
        }
        const QFontMetrics metrics(font());
        const QSize size(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
        QRect box(QPoint(), size);
        // In a 200 by 100 area the corner is (199, 99), so the note's last pixel is (197, 97).
        box.moveBottomRight(parentWidget()->rect().bottomRight() - QPoint(2, 2));
        setGeometry(box);
        m_text = text;
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::ToolTipBase).darker(110));
        painter.setPen(palette().color(QPalette::ToolTipText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    const BackgroundJob *m_job;
    QString m_text;
};

} // namespace

BackgroundJob::BackgroundJob(QWidget *area) : m_area(area), m_noteWidget(new NoteWidget(area, this)) {}

BackgroundJob::~BackgroundJob()
{
    cancel();
}

void BackgroundJob::start(Work work, Note note, Finished finished)
{
    cancel();
    m_shared = std::make_shared<Shared>();
    m_note = std::move(note);
    m_finished = std::move(finished);
    // The thread holds its own reference to the shared block and never touches the job object.
    m_thread = std::thread([shared = m_shared, work = std::move(work)] {
        work(shared->progress);
        shared->ended.store(true, std::memory_order_release);
    });
    m_wait.start(); // Escape stops it
}

// Only asks: the work must look at the flag itself, and check() still reports the end.
void BackgroundJob::stop()
{
    if (m_shared)
        m_shared->progress.stop = true;
}

void BackgroundJob::cancel()
{
    // Cleared first, so a cancelled job never reports; end() then blocks until the work returns.
    m_finished = nullptr;
    stop();
    end();
}

QString BackgroundJob::note() const
{
    if (!m_shared || !m_wait.shows())
        return {};
    return m_note(m_shared->progress.done.load());
}

void BackgroundJob::check()
{
    if (!m_shared)
        return;
    // Acquire pairs with the thread's release, so what the work wrote is visible here.
    if (!m_shared->ended.load(std::memory_order_acquire)) {
        m_wait.stillGoing();
        static_cast<NoteWidget *>(m_noteWidget)->follow();
        return;
    }
    // Read before end() drops the block. The callback runs last, from a local, so it may start
    // another job.
    const bool stopped = m_shared->progress.stop.load();
    Finished finished = std::move(m_finished);
    end();
    if (finished)
        finished(stopped);
}

// The thread joined (it has ended, or ends soon after being asked to), the note and the busy pointer gone.
void BackgroundJob::end()
{
    if (!m_shared)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_shared.reset();
    m_wait.end();
    m_noteWidget->hide();
}
