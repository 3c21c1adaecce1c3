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
#include <algorithm>
#include <atomic>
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

constexpr auto ReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup; // 0640

// What the disk says of a name, links followed.
struct Node
{
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0; // the permission bits
};

Node node(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, st.st_nlink, st.st_uid, st.st_gid, st.st_mode & 07777};
}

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
         EXPECT_EQ(node(d.filePath("target.txt")).mode, 0640u);
         EXPECT_EQ(node(d.filePath("target.txt")).links, 1u);
     }},
    {"a second hard link: both names get the new bytes, one file still",
     [](const QDir &d) {
         writeFile(d.filePath("first.txt"), "old", ReadWrite);
         ::link(QFile::encodeName(d.filePath("first.txt")).constData(),
                QFile::encodeName(d.filePath("second.txt")).constData());
         return d.filePath("first.txt");
     },
     nullptr,
     [](const QDir &d) {
         EXPECT_EQ(readAll(d.filePath("first.txt")), QByteArray::fromStdString(Bytes));
         EXPECT_EQ(readAll(d.filePath("second.txt")), QByteArray::fromStdString(Bytes));
         const Node first = node(d.filePath("first.txt")), second = node(d.filePath("second.txt"));
         EXPECT_EQ(first.links, 2u);
         EXPECT_EQ(first.inode, second.inode);
         EXPECT_EQ(first.mode, 0640u);
     }},
    {"a symbolic link to a file with a second hard link",
     [](const QDir &d) {
         writeFile(d.filePath("first.txt"), "old", ReadWrite);
         ::link(QFile::encodeName(d.filePath("first.txt")).constData(),
                QFile::encodeName(d.filePath("second.txt")).constData());
         QFile::link(d.filePath("first.txt"), d.filePath("link.txt"));
         return d.filePath("link.txt");
     },
     nullptr,
     [](const QDir &d) {
         EXPECT_TRUE(QFileInfo(d.filePath("link.txt")).isSymLink());
         EXPECT_EQ(readAll(d.filePath("second.txt")), QByteArray::fromStdString(Bytes));
         EXPECT_EQ(node(d.filePath("first.txt")).links, 2u);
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
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file of another owner and group keeps them, and its mode, whichever way it is written: replaced by a
// new file (root gives it the old owner) or written in place (a second hard link).
TEST(SaveBytes, AFileOfAnotherOwnerKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another owner";
    for (const bool secondLink : {false, true}) {
        {
            SCOPED_TRACE(testing::Message() << "second link " << secondLink);
            QTemporaryDir temporary;
            const QDir dir(temporary.path());
            const QString path = dir.filePath("theirs.txt");
            writeFile(path, "old", ReadWrite);
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 8765), 0);
            if (secondLink) {
                ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                                 QFile::encodeName(dir.filePath("also.txt")).constData()),
                          0);
            }
            const Node before = node(path);
            EXPECT_TRUE(saveBytes(path, Bytes));
            const Node after = node(path);
            EXPECT_EQ(readAll(path), QByteArray::fromStdString(Bytes));
            EXPECT_EQ(after.owner, 4321u);
            EXPECT_EQ(after.group, 8765u);
            EXPECT_EQ(after.mode, 0640u);
            EXPECT_EQ(after.links, before.links);
            if (secondLink) {
                EXPECT_EQ(after.inode, before.inode);
                EXPECT_EQ(readAll(dir.filePath("also.txt")), QByteArray::fromStdString(Bytes));
            }
            QStringList left =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            EXPECT_EQ(left, secondLink ? QStringList({"also.txt", "theirs.txt"}) : QStringList{"theirs.txt"});
        }
    }
}

// Bytes whose reading asks the save to stop once `after` pieces have been read: a stop that comes while
// the new bytes are being written.
class StoppingBytes final : public ByteSource
{
public:
    StoppingBytes(std::atomic<bool> &stop, int after) : m_stop(stop), m_after(after) {}
    std::size_t size() const override { return 5 << 20; }
    void read(std::size_t, std::size_t count, char *out) const override
    {
        std::fill_n(out, count, 'n');
        if (++m_reads >= m_after)
            m_stop = true;
    }

private:
    std::atomic<bool> &m_stop;
    int m_after;
    mutable int m_reads = 0;
};

// A save stopped before its end leaves the old file as it was, and nothing beside it, whichever way it
// writes; `written` counts what went out.
TEST(SaveBytes, AStopLeavesTheOldFile)
{
    for (const bool secondLink : {false, true}) {
        for (const int after : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "second link " << secondLink << ", stop after " << after);
            QTemporaryDir temporary;
            const QDir dir(temporary.path());
            const QString path = dir.filePath("old.txt");
            writeFile(path, "old bytes", ReadWrite);
            if (secondLink) {
                ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                                 QFile::encodeName(dir.filePath("also.txt")).constData()),
                          0);
            }
            std::atomic<bool> stop{after == 0};
            std::atomic<std::size_t> written{0};
            const StoppingBytes bytes(stop, after);
            EXPECT_FALSE(saveBytes(path, bytes, {&stop, &written}));
            EXPECT_EQ(readAll(path), QByteArray("old bytes"));
            EXPECT_EQ(written.load(), std::size_t(std::max(after, 0)) << 20);
            if (secondLink) {
                EXPECT_EQ(readAll(dir.filePath("also.txt")), QByteArray("old bytes"));
            }
            EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      secondLink ? QStringList({"also.txt", "old.txt"}) : QStringList{"old.txt"});
        }
    }
}

} // namespace
