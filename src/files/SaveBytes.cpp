#include "SaveBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void cannotCreate(const QString &path, const QString &cause)
{
    throw SaveError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)).toStdString(),
                    cause);
}

[[noreturn]] void writeFailed(const QString &cause)
{
    throw SaveError("Stream write error", cause);
}

[[noreturn]] void writeFailed(QSaveFile &file)
{
    const QString cause = file.errorString();
    file.cancelWriting();
    writeFailed(cause);
}

#ifndef Q_OS_WIN
QString systemError(int code = errno)
{
    return qt_error_string(code);
}
#endif

constexpr std::size_t Chunk = std::size_t(1) << 20;

// Calls `write` with the bytes of `source` in turn, straight from their storage when they are stored;
// `write` returns how many it took (0 or less: failure, which it reports itself).
template <class Write> void writeAll(const ByteSource &source, Write write)
{
    std::string buffer;
    const char *stored = source.stored();
    std::size_t done = 0;
    while (done < source.size()) {
        const std::size_t n = std::min(source.size() - done, Chunk);
        const char *data = stored ? stored + done : nullptr;
        if (!data) {
            buffer.resize(n);
            source.read(done, n, buffer.data());
            data = buffer.data();
        }
        for (std::size_t taken = 0; taken < n;)
            taken += write(data + taken, n - taken);
        done += n;
    }
}

#ifndef Q_OS_WIN
// A device or a pipe is written as it is, never replaced: opened without waiting for a reader, so that a
// pipe nobody reads is refused at once, as a socket is (which cannot be opened at all); then written to the
// end, a reader that is there getting every byte.
void writeInPlace(const QString &path, const QByteArray &native, const ByteSource &bytes, mode_t kind)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (S_ISSOCK(kind))
            cannotCreate(path, QStringLiteral("It is a socket, which is not written as a file."));
        if (S_ISFIFO(kind) && error == ENXIO)
            cannotCreate(path, QStringLiteral("It is a pipe that no program reads."));
        cannotCreate(path, systemError(error));
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        ::close(fd);
        // it changed under us; let the next attempt take the safe path
        cannotCreate(path, QStringLiteral("It changed while it was being opened."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a reader that is there gets every byte
    writeAll(bytes, [fd](const char *data, std::size_t n) -> std::size_t {
        ssize_t written;
        do
            written = ::write(fd, data, n);
        while (written < 0 && errno == EINTR);
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            writeFailed(systemError(error));
        }
        return std::size_t(written);
    });
    if (::close(fd) != 0 && errno != EINTR)
        writeFailed(systemError());
}
#endif

} // namespace

QString SaveError::message() const
{
    const QString what = QString::fromStdString(this->what());
    return m_cause.isEmpty() ? what : what + QStringLiteral("\n\n") + m_cause;
}

void saveBytes(const QString &path, std::string_view bytes)
{
    saveBytes(path, ViewedBytes(bytes));
}

void saveBytes(const QString &path, const ByteSource &bytes)
{
#ifndef Q_OS_WIN // Windows keeps no devices, pipes or sockets among files
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return writeInPlace(path, native, bytes, st.st_mode & S_IFMT);
#endif

    QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists()) {
        // The mode bits, not the current user's access: root may write anything, yet a file without any
        // write permission is meant to stay as it is.
        constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (targetInfo.isDir())
            cannotCreate(path, QStringLiteral("It is a folder."));
        if (!(targetInfo.permissions() & anyWrite))
            cannotCreate(path, QStringLiteral("The file is read-only."));
        if (!targetInfo.isWritable())
            cannotCreate(path, QStringLiteral("You have no permission to change the file."));
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(path, file.errorString());
    // QSaveFile can report success after a short write on a full disk: write until every byte is taken.
    writeAll(bytes, [&file](const char *data, std::size_t n) -> std::size_t {
        const qint64 written = file.write(data, qint64(n));
        if (written <= 0)
            writeFailed(file);
        return std::size_t(written);
    });
    if (!file.flush())
        writeFailed(file);
    if (!file.commit()) {
        // Every byte was written beside the target: unless the last of them failed, what failed is putting
        // them in the target's place (a file another program holds open, a name the file system refuses).
        if (file.error() == QFileDevice::WriteError)
            writeFailed(file.errorString());
        cannotCreate(path, file.errorString());
    }
}
