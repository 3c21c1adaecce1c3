// Reading regular files only: a regular file (or a link to one) gives its bytes; a folder, a pipe that
// nobody writes, a device or a missing name gives nothing, at once.
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

class ReadRegularFile : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(ReadRegularFile, GivesTheBytesOfARegularFileOrALinkToOne)
{
    QFile file(path("file.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("a\r\n\0b", 5));
    file.close();
    EXPECT_EQ(readRegularFile(file.fileName()), std::string("a\r\n\0b", 5));
    ASSERT_TRUE(QFile::link(file.fileName(), path("link.ini")));
    EXPECT_EQ(readRegularFile(path("link.ini")), std::string("a\r\n\0b", 5));
}

TEST_F(ReadRegularFile, RefusesAnythingElseAtOnce)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    ASSERT_EQ(::mkfifo(path("pipe.ini").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(readRegularFile(path("folder.ini")), std::nullopt);
    EXPECT_EQ(readRegularFile(path("pipe.ini")), std::nullopt); // nobody writes it: no wait
    EXPECT_EQ(readRegularFile("/dev/zero"), std::nullopt);      // it would read without end
    EXPECT_EQ(readRegularFile(path("missing.ini")), std::nullopt);
}

} // namespace
