#pragma once
// Other programs beside a window under test on Wayland: keys through the compositor, and commands started
// by a shell of their own. Shared by the Wayland tests and the Wayland benchmark.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <vector>

// Real keys through the compositor, as a person types them: "ctrl+a", "Escape", or text.
inline bool press(const QString &keys)
{
    QStringList args;
    const QStringList parts = keys.split(QLatin1Char('+'));
    for (qsizetype k = 0; k + 1 < parts.size(); ++k)
        args << "-M" << parts[k];
    args << "-k" << parts.last();
    for (qsizetype k = parts.size() - 2; k >= 0; --k)
        args << "-m" << parts[k];
    return QProcess::execute(QStringLiteral("wtype"), args) == 0;
}

// Another program's commands, started by a shell that was started while this process was small: forking
// this process once it holds hundreds of megabytes takes longer than the stalls the tests look for. The
// shell gives each command a process group of its own (job control), so that one started in the background
// is ended with everything it started, and nothing else: not another test's programs, not the desktop's.
class Outside
{
public:
    // A command running in the background: where its output goes, and where its process id is written.
    struct Job
    {
        QString output, pidFile;
    };

    bool start(const QString &folder)
    {
        m_folder = folder;
        m_shell.start("bash", {"-s"});
        if (!m_shell.waitForStarted())
            return false;
        m_shell.write("set -m\n");
        return true;
    }
    ~Outside()
    {
        stopAll();
        m_shell.closeWriteChannel();
        m_shell.waitForFinished();
    }
    // Runs `command` to its end, the event loop going on meanwhile; what it printed, or null when it did not
    // end within `timeoutMs`.
    QByteArray run(const QString &command, int timeoutMs = 60000)
    {
        const int n = ++m_count;
        const QString out = QString("%1/out.%2").arg(m_folder).arg(n), done = out + ".done";
        m_shell.write(QString("(%1) > %2 2>/dev/null; touch %3\n").arg(command, out, done).toUtf8());
        if (!QTest::qWaitFor([&] { return QFile::exists(done); }, timeoutMs))
            return {};
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Starts `command` in the background, in a process group of its own; it runs until stop() or the end
    // of this shell.
    Job startInBackground(const QString &command)
    {
        const QString out = QString("%1/out.%2").arg(m_folder).arg(++m_count);
        const Job job{out, out + ".pid"};
        m_shell.write(
            QString("(%1) > %2 2>/dev/null & echo $! > %3\n").arg(command, out, job.pidFile).toUtf8());
        m_jobs.push_back(job);
        return job;
    }
    // Ends `job`'s process group (woken first, should one of them be stopped) and waits for its end; false
    // when the shell did not get that far within 10 s.
    bool stop(Job job) // a copy: it may be one of m_jobs
    {
        const auto at = std::find_if(m_jobs.begin(), m_jobs.end(),
                                     [&](const Job &j) { return j.pidFile == job.pidFile; });
        if (at == m_jobs.end())
            return true;
        m_jobs.erase(at);
        const QString done = job.pidFile + ".stopped";
        m_shell.write(QString("{ p=$(cat %1); kill -TERM -- -$p; kill -CONT -- -$p; wait $p; } 2>/dev/null; "
                              "touch %2\n")
                          .arg(job.pidFile, done)
                          .toUtf8());
        return QTest::qWaitFor([&] { return QFile::exists(done); }, 10000);
    }
    // Ends every job still running.
    void stopAll()
    {
        while (!m_jobs.empty())
            (void)stop(m_jobs.back());
    }

private:
    QProcess m_shell;
    QString m_folder;
    int m_count = 0;
    std::vector<Job> m_jobs; // started in the background and not yet stopped
};
