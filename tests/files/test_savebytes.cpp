// Saving, for every kind of name a user may choose: what the call says, and what is on disk afterwards.
// A regular file is replaced whole or not at all; a device or pipe is written as it is; anything else is
// refused with the file's name, leaving what was there and no temporary file behind. Every node lies in the
// test's own folder (a device there is a node of our own when root may make one), so that a save that goes
// wrong replaces nothing of the system's.
#include "SaveBytes.h"
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string Bytes("new \x80\xFF\r\n\0 bytes", 15);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
}

// One name to save to: how to make it, and what must hold afterwards.
struct SaveCase
{
    const char *what;
    std::function<QString(const QDir &)> make; // the path to save to
    const char *error;                         // nullptr: saved; "create": "Cannot create file <path>"
    std::function<void(const QDir &)> check;   // what is on disk afterwards
    const char *cause = nullptr;               // why, when it is our words; otherwise any of the system's
};

constexpr auto ReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;

const SaveCase Cases[] = {
    {"a new file", [](const QDir &d) { return d.filePath("new.txt"); }, nullptr,
     [](const QDir &d) { EXPECT_EQ(readAll(d.filePath("new.txt")), QByteArray::fromStdString(Bytes)); }},
    {"a file replaced, its permissions kept",
     [](const QDir &d) {
         writeFile(d.filePath("old.txt"), "old", ReadWrite);
         return d.filePath("old.txt");
     },
     nullptr,
     [](const QDir &d) {
         EXPECT_EQ(readAll(d.filePath("old.txt")), QByteArray::fromStdString(Bytes));
         EXPECT_EQ(QFile::permissions(d.filePath("old.txt")) & ~(QFile::ReadUser | QFile::WriteUser),
                   ReadWrite);
     }},
    {"a read-only file stays as it is, even for root",
     [](const QDir &d) {
         writeFile(d.filePath("kept.txt"), "old", QFile::ReadOwner | QFile::ReadGroup);
         return d.filePath("kept.txt");
     },
     "create", [](const QDir &d) { EXPECT_EQ(readAll(d.filePath("kept.txt")), QByteArray("old")); },
     "The file is read-only."},
    {"a folder",
     [](const QDir &d) {
         d.mkdir("folder.txt");
         return d.filePath("folder.txt");
     },
     "create", [](const QDir &d) { EXPECT_TRUE(QFileInfo(d.filePath("folder.txt")).isDir()); },
     "It is a folder."},
    {"a missing folder on the way", [](const QDir &d) { return d.filePath("missing/new.txt"); }, "create",
     [](const QDir &d) { EXPECT_FALSE(QFileInfo::exists(d.filePath("missing"))); }},
    {"a symbolic link: its target is written, the link stays",
     [](const QDir &d) {
         writeFile(d.filePath("target.txt"), "old", ReadWrite);
         QFile::link(d.filePath("target.txt"), d.filePath("link.txt"));
         return d.filePath("link.txt");
     },
     nullptr,
     [](const QDir &d) {
         EXPECT_TRUE(QFileInfo(d.filePath("link.txt")).isSymLink());
         EXPECT_EQ(readAll(d.filePath("target.txt")), QByteArray::fromStdString(Bytes));
     }},
    {"a full device",
     [](const QDir &d) {
         makeDevice(d.filePath("full"), 7);
         return d.filePath("full");
     },
     "Stream write error", [](const QDir &d) { EXPECT_EQ(kindOf(d.filePath("full")), "character device"); }},
    {"a device that takes everything",
     [](const QDir &d) {
         makeDevice(d.filePath("null"), 3);
         return d.filePath("null");
     },
     nullptr, [](const QDir &d) { EXPECT_EQ(kindOf(d.filePath("null")), "character device"); }},
    {"a pipe nobody reads: refused at once",
     [](const QDir &d) {
         ::mkfifo(QFile::encodeName(d.filePath("pipe")).constData(), 0600);
         return d.filePath("pipe");
     },
     "create", [](const QDir &d) { EXPECT_EQ(kindOf(d.filePath("pipe")), "pipe"); },
     "It is a pipe that no program reads."},
    {"a socket",
     [](const QDir &d) {
         makeSocket(d.filePath("socket"));
         return d.filePath("socket");
     },
     "create", [](const QDir &d) { EXPECT_EQ(kindOf(d.filePath("socket")), "socket"); },
     "It is a socket, which is not written as a file."},
    {"a name the file system refuses (too long)",
     [](const QDir &d) { return d.filePath(QString(300, QLatin1Char('n'))); }, "create", nullptr},
};

class SaveBytesTo : public testing::TestWithParam<SaveCase>
{
};

TEST_P(SaveBytesTo, SaysWhatHappenedAndLeavesTheDiskAsItSays)
{
    const SaveCase &c = GetParam();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QDir dir(temporary.path());
    const QString path = c.make(dir);
    const QStringList before =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    std::optional<std::string> error;
    QString cause;
    try {
        saveBytes(path, Bytes);
    } catch (const SaveError &e) {
        error = e.what();
        cause = e.cause();
    }
    if (c.error && c.cause) {
        EXPECT_EQ(cause, QString::fromUtf8(c.cause)) << c.what;
    } else if (c.error) {
        EXPECT_FALSE(cause.isEmpty()) << c.what << ": the system's words for why";
    }
    if (!c.error)
        EXPECT_EQ(error, std::nullopt) << c.what;
    else if (std::string(c.error) == "create")
        EXPECT_EQ(error, ("Cannot create file " + path).toStdString()) << c.what;
    else
        EXPECT_EQ(error, std::string(c.error)) << c.what;
    if (c.check)
        c.check(dir);
    QStringList after = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!c.error)
        after.removeAll(QFileInfo(path).fileName());
    QStringList expected = before;
    if (!c.error)
        expected.removeAll(QFileInfo(path).fileName());
    EXPECT_EQ(after, expected) << c.what << ": no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(SaveBytes, SaveBytesTo, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<SaveCase> &param) {
                             std::string name;
                             for (const char *p = param.param.what; *p && *p != ':' && *p != ','; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// A pipe with a reader gets every byte, in order; the pipe stays a pipe.
TEST(SaveBytes, WritesIntoAPipeThatIsRead)
{
    QTemporaryDir temporary;
    const QString pipe = temporary.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    saveBytes(pipe, Bytes); // smaller than the pipe holds
    std::string read(Bytes.size() + 1, '\0');
    const ssize_t n = ::read(reader, read.data(), read.size());
    ::close(reader);
    ASSERT_GE(n, 0);
    read.resize(std::size_t(n));
    EXPECT_EQ(read, Bytes);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
