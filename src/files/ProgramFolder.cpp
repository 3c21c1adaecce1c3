#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString &overridden()
{
    static QString folder;
    return folder;
}

} // namespace

namespace ProgramFolder {

QString path()
{
    if (!overridden().isEmpty())
        return overridden();
    // On Linux this comes from /proc/self/exe, which already has every link resolved.
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
}

void setOverride(const QString &folder)
{
    overridden() = folder;
}

} // namespace ProgramFolder
