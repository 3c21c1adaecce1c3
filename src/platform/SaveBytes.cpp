#include "SaveBytes.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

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

} // namespace

void SaveBytes(const QString &path, std::string_view bytes)
{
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
