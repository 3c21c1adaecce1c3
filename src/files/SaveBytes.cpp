#include "SaveBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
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

// Thrown inside a save that was asked to stop, and caught where it began.
struct Stopped
{
};

void checkStop(const SaveProgress &progress)
{
    if (progress.stop && progress.stop->load(std::memory_order_relaxed))
        throw Stopped{};
}

// Calls `write` with the bytes of `source` in turn, straight from their storage when they are stored;
// `write` returns how many it took (0 or less: failure, which it reports itself).
template <class Write> void writeAll(const ByteSource &source, const SaveProgress &progress, Write write)
{
    std::string buffer;
    const char *stored = source.stored();
    std::size_t done = 0;
    while (done < source.size()) {
        checkStop(progress);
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
        if (progress.written)
            progress.written->store(done, std::memory_order_relaxed);
    }
}

#ifndef Q_OS_WIN
// The bytes that `fd` takes of `n`, after a write that an interruption did not stop; a failure is a
// "Stream write error".
std::size_t writeSome(int fd, const char *data, std::size_t n)
{
    ssize_t written;
    do
        written = ::write(fd, data, n);
    while (written < 0 && errno == EINTR);
    if (written <= 0)
        writeFailed(systemError(written < 0 ? errno : ENOSPC));
    return std::size_t(written);
}

// A device or a pipe is written as it is, never replaced: opened without waiting for a reader, so that a
// pipe nobody reads is refused at once, as a socket is (which cannot be opened at all); then written to the
// end, a reader that is there getting every byte.
void writeNode(const QString &path, const QByteArray &native, const ByteSource &bytes, mode_t kind,
               const SaveProgress &progress)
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
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        ::close(fd);
        // it changed under us; let the next attempt take the safe path
        cannotCreate(path, QStringLiteral("It changed while it was being opened."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a reader that is there gets every byte
    try {
        writeAll(bytes, progress, [fd](const char *data, std::size_t n) { return writeSome(fd, data, n); });
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR)
        writeFailed(systemError());
}

// Owns a descriptor.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Copies what `from` holds from its start into `to` (both at their start), looking at `progress`' stop.
void copyBytes(int from, int to, const SaveProgress &progress)
{
    std::string buffer(Chunk, '\0');
    for (;;) {
        checkStop(progress);
        ssize_t n;
        do
            n = ::read(from, buffer.data(), buffer.size());
        while (n < 0 && errno == EINTR);
        if (n < 0)
            writeFailed(systemError());
        if (n == 0)
            return;
        for (std::size_t taken = 0; taken < std::size_t(n);)
            taken += writeSome(to, buffer.data() + taken, std::size_t(n) - taken);
    }
}

// Writes the existing regular file `target` in place, so that it stays the same file to every name and
// owner that holds it: its old bytes are first copied aside (beside it, or in the temporary folder where
// its own folder takes no new file), and put back when writing fails or is stopped; the copy goes once
// every byte is written and flushed.
void writeInPlace(const QString &path, const QString &target, const ByteSource &bytes,
                  const SaveProgress &progress)
{
    const QByteArray native = QFile::encodeName(target);
    Descriptor file;
    file.fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0)
        cannotCreate(path, systemError());
    QTemporaryFile aside(QFileInfo(target).dir().filePath(QStringLiteral(".") + QFileInfo(target).fileName() +
                                                          QStringLiteral(".XXXXXX")));
    if (!aside.open()) {
        aside.setFileTemplate(QDir::temp().filePath(QStringLiteral("zerone-save.XXXXXX")));
        if (!aside.open())
            cannotCreate(path, aside.errorString());
    }
    copyBytes(file.fd, int(aside.handle()), progress); // a stop or failure here leaves the target untouched
    if (::fsync(int(aside.handle())) != 0)
        writeFailed(systemError());

    const auto putBack = [&] {
        const int to = file.fd;
        return ::lseek(to, 0, SEEK_SET) == 0 && ::lseek(int(aside.handle()), 0, SEEK_SET) == 0 &&
               ::ftruncate(to, 0) == 0 && [&] {
                   try {
                       copyBytes(int(aside.handle()), to, {});
                       return ::fsync(to) == 0;
                   } catch (const SaveError &) {
                       return false;
                   }
               }();
    };
    try {
        if (::lseek(file.fd, 0, SEEK_SET) != 0 || ::ftruncate(file.fd, 0) != 0)
            writeFailed(systemError());
        writeAll(bytes, progress,
                 [&](const char *data, std::size_t n) { return writeSome(file.fd, data, n); });
        if (::fsync(file.fd) != 0)
            writeFailed(systemError());
    } catch (const SaveError &failure) {
        if (!putBack()) {
            aside.setAutoRemove(false);
            throw SaveError(failure.what(),
                            failure.cause() + QStringLiteral("\n\nThe old content is kept in ") +
                                QDir::toNativeSeparators(aside.fileName()) + QLatin1Char('.'));
        }
        throw;
    } catch (const Stopped &) {
        if (!putBack())
            aside.setAutoRemove(false);
        throw;
    }
}
#endif

} // namespace

QString SaveError::message() const
{
    const QString what = QString::fromStdString(this->what());
    return m_cause.isEmpty() ? what : what + QStringLiteral("\n\n") + m_cause;
}

bool saveBytes(const QString &path, std::string_view bytes, SaveProgress progress)
{
    return saveBytes(path, ViewedBytes(bytes), progress);
}

namespace {

// The regular file (or new name) that `path` stands for, links followed to the end.
QString finalTarget(const QString &path)
{
    QString target = path;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

void save(const QString &path, const ByteSource &bytes, const SaveProgress &progress)
{
#ifndef Q_OS_WIN // Windows keeps no devices, pipes or sockets among files
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return writeNode(path, native, bytes, st.st_mode & S_IFMT, progress);
#endif

    const QString target = finalTarget(path);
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

#ifndef Q_OS_WIN
    struct stat old{};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // A second name would keep the old bytes if a new file took this one.
    if (exists && old.st_nlink > 1)
        return writeInPlace(path, target, bytes, progress);
#endif

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
#ifndef Q_OS_WIN
        if (exists) // the folder takes no new file, yet the file itself may be written
            return writeInPlace(path, target, bytes, progress);
#endif
        cannotCreate(path, file.errorString());
    }
#ifndef Q_OS_WIN
    // The new file takes the old one's owner and group (QSaveFile gives it the mode); where it cannot
    // (another owner, and not root), the old file is written in place instead.
    if (exists) {
        const int fd = int(file.handle());
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            file.cancelWriting();
            return writeInPlace(path, target, bytes, progress);
        }
    }
#endif
    // QSaveFile can report success after a short write on a full disk: write until every byte is taken.
    writeAll(bytes, progress, [&file](const char *data, std::size_t n) -> std::size_t {
        const qint64 written = file.write(data, qint64(n));
        if (written <= 0)
            writeFailed(file);
        return std::size_t(written);
    });
    if (!file.flush())
        writeFailed(file);
    checkStop(progress);
    if (!file.commit()) {
        // Every byte was written beside the target: unless the last of them failed, what failed is putting
        // them in the target's place (a file another program holds open, a name the file system refuses).
        if (file.error() == QFileDevice::WriteError)
            writeFailed(file.errorString());
        cannotCreate(path, file.errorString());
    }
}

} // namespace

bool saveBytes(const QString &path, const ByteSource &bytes, SaveProgress progress)
{
    try {
        save(path, bytes, progress);
    } catch (const Stopped &) {
        return false;
    }
    return true;
}
