/*
 * Fills a list with the full paths of the files in one folder whose names match a pattern. A
 * simple ending is compared directly, and other patterns go through a case-insensitive regular
 * expression.
 */
#include "FolderListing.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QRegularExpression namePattern(const QString &filter)
{
    // As a plain wildcard "*.*" would demand a dot and miss a name such as "README".
    if (filter == QLatin1String("*.*") || filter == QLatin1String("*"))
        return QRegularExpression(QStringLiteral(".*"), QRegularExpression::DotMatchesEverythingOption);
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

void FolderListing::list()
{
    files.clear();
    if (folder.isEmpty())
        return;
    // The stored folder itself changes, so a later call finds the separator already there.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The usual pattern, "*" and an ending ("*.ini"), is matched as the ending: making a regular expression
    // costs start-up more than the listing itself.
    const QStringView ending = QStringView(pattern).mid(1);
    // "*.ini" leaves ".ini", which also matches "A.INI"; "a*.ini" does not start with "*" and
    // takes the expression.
    const bool byEnding = pattern.startsWith(QLatin1Char('*')) && !ending.contains(QLatin1Char('*')) &&
                          !ending.contains(QLatin1Char('?')) && pattern != QLatin1String("*.*");
    const QRegularExpression matcher = byEnding ? QRegularExpression() : namePattern(pattern);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        const bool matches =
            byEnding ? name.endsWith(ending, Qt::CaseInsensitive) : matcher.match(name).hasMatch();
        // isDir() follows links, so a link to a folder is left out too.
        if (matches && !it.fileInfo().isDir())
            files << folder + name;
    }
}
