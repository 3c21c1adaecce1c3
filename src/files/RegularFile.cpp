#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::optional<std::string> readRegularFile(const QString &path, const std::atomic<bool> *stop)
{
    QFile file(path);
#ifdef Q_OS_WIN
    // A folder on Windows holds no pipes or devices: a name that is not a file is refused.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#endif
    // Read into one string of the file's size, a piece at a time: no second copy, and a stop is seen soon.
    // Past the size it had, the file is read through a small buffer until its end, so that the string grows
    // only for a file that grew.
    constexpr std::size_t Piece = std::size_t(1) << 20;
    std::string bytes;
    bytes.reserve(std::size_t(std::max<qint64>(file.size(), 0)));
    char probe[4096];
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const std::size_t had = bytes.size();
        qint64 n;
        if (bytes.capacity() > had) {
            bytes.resize(had + std::min(Piece, bytes.capacity() - had));
            n = file.read(bytes.data() + had, qint64(bytes.size() - had));
            bytes.resize(had + std::size_t(std::max<qint64>(n, 0)));
        } else {
            n = file.read(probe, qint64(sizeof probe));
            if (n > 0)
                bytes.append(probe, std::size_t(n));
        }
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
    }
}
