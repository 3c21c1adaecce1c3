#pragma once
// Other programs beside a window under test on Wayland: keys through the compositor, and commands started
// by a shell of their own. Shared by the Wayland tests and the Wayland benchmark.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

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
// this process once it holds hundreds of megabytes takes longer than the stalls the tests look for.
class Outside
{
public:
    bool start(const QString &folder)
    {
        m_folder = folder;
        m_shell.start("sh", {"-s"});
        return m_shell.waitForStarted();
    }
    ~Outside()
    {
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
    // Starts `command` in the background; its output goes to the file it returns.
    QString startInBackground(const QString &command)
    {
        const QString out = QString("%1/out.%2").arg(m_folder).arg(++m_count);
        m_shell.write(QString("(%1) > %2 2>/dev/null &\n").arg(command, out).toUtf8());
        return out;
    }

private:
    QProcess m_shell;
    QString m_folder;
    int m_count = 0;
};
