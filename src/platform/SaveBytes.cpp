#include "SaveBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotCreate(const QString &path)
{
    throw SaveError(QStringLiteral("Cannot create file %1").arg(path).toStdString());
}

[[noreturn]] void writeFailed(QSaveFile &file)
{
    file.cancelWriting();
    throw SaveError("Stream write error");
}

// A device, pipe or socket is written as it is, never replaced: opened without waiting for a reader (a pipe
// nobody reads cannot be opened), then written to the end.
void writeInPlace(const QString &path, const QByteArray &native, std::string_view bytes)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        cannotCreate(path);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        ::close(fd);
        cannotCreate(path); // it changed under us; let the next attempt take the safe path
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a reader that is there gets every byte
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ::close(fd);
            throw SaveError("Stream write error");
        }
        done += std::size_t(written);
    }
    if (::close(fd) != 0 && errno != EINTR)
        throw SaveError("Stream write error");
}

} // namespace

void SaveBytes(const QString &path, std::string_view bytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return writeInPlace(path, native, bytes);

    QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists()) {
        // The mode bits, not the current user's access: root may write anything, yet a file without any
        // write permission is meant to stay as it is.
        constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (targetInfo.isDir() || !targetInfo.isWritable() || !(targetInfo.permissions() & anyWrite))
            cannotCreate(path);
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(path);
    // QSaveFile can report success after a short write on a full disk: write until every byte is taken.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = qint64(std::min<std::size_t>(bytes.size() - done, std::size_t(1) << 20));
        const qint64 written = file.write(bytes.data() + done, chunk);
        if (written <= 0)
            writeFailed(file);
        done += std::size_t(written);
    }
    if (!file.flush())
        writeFailed(file);
    if (!file.commit())
        throw SaveError("Stream write error");
}
