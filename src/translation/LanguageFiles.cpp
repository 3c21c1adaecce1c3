/*
 * Collects the files under a directory that pass both a name pattern and a mask of permitted
 * marks. Execute() resets the result and completes the path, then list() does the search, calling
 * itself for subfolders when Recurse is set.
 */
#include "LanguageFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QRegularExpression namePattern(const QString &filter)
{
    if (filter == QLatin1String("*.*") || filter == QLatin1String("*"))
        return QRegularExpression(QStringLiteral(".*"), QRegularExpression::DotMatchesEverythingOption);
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

int marksOf(const QFileInfo &info)
{
    int marks = 0;
    // Read-only here means that nobody has write permission, not just the current user.
    if (!(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
        marks |= TFindFile::faReadOnly;
    if (info.isHidden())
        marks |= TFindFile::faHidden;
    if (!info.isFile())
        marks |= TFindFile::faSysFile; // devices, sockets, pipes
    return marks;
}

} // namespace

void TFindFile::Execute()
{
    Files.clear();
    if (Directory.isEmpty())
        return;
    if (!Directory.endsWith(QLatin1Char('/')))
        Directory += QLatin1Char('/');
    list(Directory);
}

void TFindFile::list(const QString &folder)
{
    const QRegularExpression pattern = namePattern(Filter);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList subfolders;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            // Subfolders are entered whatever their names or marks; the pattern and mask apply to
            // files alone.
            if (Recurse)
                subfolders << folder + info.fileName() + QLatin1Char('/');
            continue;
        }
        const QString name = info.fileName();
        if (!pattern.match(name).hasMatch())
            continue;
        // With Attributes at faReadOnly (1), a hidden read-only file has marks 3, and 3 & ~1
        // leaves 2, so it is skipped.
        if ((marksOf(info) & ~Attributes) != 0)
            continue;
        Files << folder + name;
    }
    // Descending after the loop puts a folder's own files ahead of those in its subfolders.
    for (const QString &sub : subfolders)
        list(sub);
}
