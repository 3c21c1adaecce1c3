#include "FolderListing.h"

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
    if (!(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
        marks |= FolderListing::ReadOnly;
    if (info.isHidden())
        marks |= FolderListing::Hidden;
    if (!info.isFile())
        marks |= FolderListing::System; // devices, sockets, pipes
    return marks;
}

} // namespace

void FolderListing::list()
{
    files.clear();
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    listFolder(folder);
}

void FolderListing::listFolder(const QString &path)
{
    const QRegularExpression matcher = namePattern(pattern);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList subfolders;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (recurse)
                subfolders << path + info.fileName() + QLatin1Char('/');
            continue;
        }
        const QString name = info.fileName();
        if (!matcher.match(name).hasMatch())
            continue;
        if ((marksOf(info) & ~acceptedMarks) != 0)
            continue;
        files << path + name;
    }
    for (const QString &sub : subfolders)
        listFolder(sub);
}
