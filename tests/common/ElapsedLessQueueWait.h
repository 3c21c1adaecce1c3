#pragma once
// Time between two moments on this thread, less the time it waited for a processor meanwhile: what the
// thread's own work and waits took, whatever else the machine runs. A busy machine makes every thread wait
// for its turn, which says nothing of the program; the kernel counts that wait for each thread in
// /proc/thread-self/schedstat (its second field, in nanoseconds). Where it is not counted, the whole time.

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdint>

class ElapsedLessQueueWait
{
public:
    ElapsedLessQueueWait() { start(); }

    void start()
    {
        m_wall.start();
        m_waited = queueWait();
    }

    // Milliseconds since the last start or restart, less the wait for a processor; starts again.
    qint64 restart()
    {
        const qint64 wallNs = m_wall.nsecsElapsed();
        m_wall.start();
        const std::int64_t waited = queueWait();
        const std::int64_t own = wallNs - (waited - m_waited);
        m_waited = waited;
        return std::max<std::int64_t>(0, own) / 1'000'000;
    }

private:
    static std::int64_t queueWait()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
        return fields.size() >= 2 ? fields[1].toLongLong() : 0;
    }

    QElapsedTimer m_wall;
    std::int64_t m_waited = 0;
};
