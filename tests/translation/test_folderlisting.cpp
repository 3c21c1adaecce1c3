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
    QString path() const
    {
        return m_dir.path();
    }

private:
    QTemporaryDir m_dir;
};

struct MaskCase
{
    const char *what;
    int attributes;
    QStringList listed;
};

class AcceptedMarks : public testing::TestWithParam<MaskCase>
{
};

} // namespace

TEST_P(AcceptedMarks, AcceptFilesWhoseMarksAreAllInTheMask)
{
    const Folder folder;
    FolderListing find;
    find.folder = folder.path();
    find.pattern = QStringLiteral("*.ini");
    find.acceptedMarks = GetParam().attributes;
    find.list();
    QStringList names;
    for (const QString &path : find.files)
        names << QFileInfo(path).fileName();
    names.sort();
    QStringList expected = GetParam().listed;
#ifdef Q_OS_WIN
    expected.removeAll(QStringLiteral("pipe.ini"));
#endif
    expected.sort();
    EXPECT_EQ(names, expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    FolderListing, AcceptedMarks,
    testing::Values(MaskCase{"every mark: every file, never the folder",
                             FolderListing::AnyMark,
                             {"plain.ini", ".hidden.ini", "readonly.ini", "pipe.ini"}},
                    MaskCase{"no mark: only files without any", 0, {"plain.ini"}},
                    MaskCase{"hidden", FolderListing::Hidden, {"plain.ini", ".hidden.ini"}},
                    MaskCase{"read-only", FolderListing::ReadOnly, {"plain.ini", "readonly.ini"}},
                    MaskCase{"system files", FolderListing::System, {"plain.ini", "pipe.ini"}},
                    MaskCase{"archive alone adds nothing", FolderListing::Archive, {"plain.ini"}}));
