#include "FolderListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// A folder with one entry of each kind: no mark, hidden, read-only, a pipe (a system file; not on Windows,
// whose folders hold none), a folder.
class Folder
{
public:
    Folder()
    {
        for (const char *name : {"plain.ini", ".hidden.ini", "readonly.ini"}) {
            QFile f(m_dir.filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
        }
        QFile::setPermissions(m_dir.filePath(QStringLiteral("readonly.ini")), QFileDevice::ReadOwner);
#ifdef Q_OS_WIN
        const QString hidden = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral(".hidden.ini")));
        SetFileAttributesW(reinterpret_cast<const wchar_t *>(hidden.utf16()), FILE_ATTRIBUTE_HIDDEN);
#else
        ::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.ini"))).constData(), 0644);
#endif
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini"));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Every file whose name matches, whatever its marks; never a folder, nor what lies in one.
TEST(FolderListing, ListsEveryMatchingFileAndNoFolder)
{
    const Folder folder;
    QDir(folder.path()).mkpath(QStringLiteral("sub"));
    QFile inside(folder.path() + QStringLiteral("/sub/inside.ini"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    FolderListing find;
    find.folder = folder.path();
    find.pattern = QStringLiteral("*.ini");
    find.list();
    QStringList names;
    for (const QString &path : find.files) {
        EXPECT_EQ(QFileInfo(path).path(), folder.path());
        names << QFileInfo(path).fileName();
    }
    names.sort();
    QStringList expected{QStringLiteral("plain.ini"), QStringLiteral(".hidden.ini"),
                         QStringLiteral("readonly.ini")};
#ifndef Q_OS_WIN
    expected << QStringLiteral("pipe.ini");
#endif
    expected.sort();
    EXPECT_EQ(names, expected);
}
