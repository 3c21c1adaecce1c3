#pragma once
// Nodes of every kind for the tests of saving, made inside a test's own folder, so that a save that goes
// wrong can replace nothing of the system's. POSIX only.

#include <QFile>
#include <QString>
#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// A character device node at `path` like the system's /dev/null (1,3) or /dev/full (1,7): made there when
// allowed (root), otherwise a link to the system's own, which only root could have replaced.
inline bool makeDevice(const QString &path, unsigned minor)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, minor)) == 0)
        return true;
    return QFile::link(minor == 3 ? QStringLiteral("/dev/null") : QStringLiteral("/dev/full"), path);
}

inline bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (fd < 0 || std::size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::copy(native.begin(), native.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The kind of node at `path`, links followed: "regular", "character device", "pipe", "socket" or "?".
inline QString kindOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("?");
    if (S_ISREG(st.st_mode))
        return QStringLiteral("regular");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("character device");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("pipe");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("socket");
    return QStringLiteral("?");
}
