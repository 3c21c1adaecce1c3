#include "ByteMemo.h"
#include "Bytes.h"
#include "FakeDialogs.h"
#include "MainWindow.h"
#include "WindowTest.h"
#include "ZeroneApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifndef Q_OS_WIN
#include "SpecialFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The "<missing>" marker keeps a file that cannot be opened apart from an empty one, which the
// empty output row depends on.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly truncates an existing file, and the destructor closes it, so the bytes
// are on disk when this returns. A failed QVERIFY leaves only this helper; the calling test goes
// on, already marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The length is passed along, so zero bytes inside the text are kept instead of ending it.
QByteArray bytes(const ByteString &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The bytes of another source, where a save holds on after its first mebibyte until the test opens the gate:
// a save that lasts as long as the test needs, however fast the machine writes. The window's own thread,
// which draws the bytes, never waits.
class GatedSource : public ByteSource
{
public:
    explicit GatedSource(std::shared_ptr<const ByteSource> bytes) : m_bytes(std::move(bytes)) {}
    ~GatedSource() override { open(); }
    std::size_t size() const override { return m_bytes->size(); }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        if (pos >= (std::size_t(1) << 20) && std::this_thread::get_id() != m_window) {
            std::unique_lock lock(m_mutex);
            m_opened.wait(lock, [this] { return m_open; });
        }
        m_bytes->read(pos, count, out);
    }
    bool plain() const override { return m_bytes->plain(); }
    bool onlyWordBytes() const override { return m_bytes->onlyWordBytes(); }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    std::shared_ptr<const ByteSource> m_bytes;
    std::thread::id m_window = std::this_thread::get_id();
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open = false;
};

// Opens the gate when a test ends, even one that failed: the window's end waits for the save's thread.
struct OpenAtEnd
{
    GatedSource &gate;
    ~OpenAtEnd() { gate.open(); }
};

} // namespace

class TestSave : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and before each data row. The window and the fakes are new each time,
    // which lets tests count messages and proposed paths from zero.
    void init()
    {
        QVERIFY(dir.isValid());
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
    }
    void cleanup()
    {
        QVERIFY(closeWindow(w, dialogs));
        // No temporary file is ever left beside the target.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // The listing asks for hidden entries because a leading dot would otherwise keep a
        // leftover out of sight, and for system entries because QDir leaves out pipes, sockets and
        // devices without that flag.
        for (const QString &name : left)
            QVERIFY2(!name.contains(QLatin1String(".XXXXXX")) && !name.startsWith(QLatin1Char('.')),
                     qPrintable(name));
        // The next test must find the folder empty: cancelDoesNothing checks exactly that.
        // Subfolders are not in this list.
        for (const QString &name : left)
            QFile::remove(dir.filePath(name));
    }

    void saves_data()
    {
        QTest::addColumn<ByteString>("output");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("empty output gives an empty file") << ByteString() << "empty.txt"
                                                          << "empty.txt";
        QTest::newRow("digits, no line break added") << ByteString("0100100001101001") << "digits.txt"
                                                     << "digits.txt";
        QTest::newRow("decoded bytes as they stand")
            << ByteString("a\r\nb\rc\nd\x80\xFF\x00z", 12) << "bytes.bin"
            << "bytes.bin";
        QTest::newRow("name without extension gets .txt") << ByteString("x") << "noext"
                                                          << "noext.txt";
        QTest::newRow("name with extension stays") << ByteString("x") << "data.csv"
                                                   << "data.csv";
    }
    void saves()
    {
        QFETCH(ByteString, output);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        w->outputArea()->setText(output);
        dialogs->saveAnswers.push_back(dir.filePath(chosen));
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogs->messages, QStringList{QStringLiteral("File saved in ") +
                                                    QDir::toNativeSeparators(dir.path() + QLatin1Char('/'))});
        QCOMPARE(readAll(dir.filePath(written)).toHex(' '), bytes(output).toHex(' '));
        QCOMPARE(dialogs->filters.value(0), QStringLiteral("Text files (*.txt);;All (*.*)"));
        QCOMPARE(w->outputArea()->text(), output); // saving changes nothing
    }

    void replacesWithoutAskingAndKeepsPermissions()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows files carry a read-only mark, not mode bits");
#else
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        writeFile(path, "a much longer old content");
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        w->outputArea()->setText("new");
        dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogs->messages.size(), 1);
        QCOMPARE(readAll(path), QByteArray("new"));
        const auto modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path) & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
#endif
    }

    void followsSymbolicLink()
    {
#ifdef Q_OS_WIN
        QSKIP("a link on Windows is a shortcut file, which the save dialog resolves itself");
#else
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        writeFile(target, "old");
        QVERIFY(QFile::link(target, link));
        w->outputArea()->setText("new");
        dialogs->saveAnswers.push_back(link);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogs->messages.size(), 1);
        QCOMPARE(readAll(target), QByteArray("new"));
        QVERIFY(QFileInfo(link).isSymLink());
#endif
    }

    void cancelDoesNothing()
    {
        dialogs->saveAnswers.push_back(std::nullopt);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QVERIFY(dialogs->messages.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void secondOpenProposesFirstPath()
    {
        const QString first = dir.filePath(QStringLiteral("first.txt"));
        // One answer for each of the three clicks, taken in order: a path, then two cancels.
        dialogs->saveAnswers = {first, std::nullopt, std::nullopt};
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton); // a cancel keeps the path too
        // The first opening proposes nothing, since this window has not saved yet. The second
        // shows the path just used, and the third shows that the cancel in between did not clear
        // it.
        QCOMPARE(dialogs->saveOptions, (QStringList{QString(), first, first}));
    }

    // The real dialog: after a save into a folder that does not exist, the next opening proposes exactly that
    // path, and Enter chooses it again.
    void realDialogProposesTheRememberedPath_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::newRow("in an existing folder") << "a/ok.txt";
        QTest::newRow("in a missing folder") << "missing/x.txt";
        QTest::newRow("two missing folders deep") << "missing/deeper/x.txt";
    }
    void realDialogProposesTheRememberedPath()
    {
        QFETCH(QString, remembered);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
        const QString path = dir.filePath(remembered);
        Dialogs::install(nullptr);
        QString shownName;
        // Must be queued before saveFileName, which blocks until the dialog closes. The timer
        // fires inside the dialog's own event loop, and the captured locals are still alive then
        // because this function is waiting in that call.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                shownName = name->text();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        const auto chosen =
            Dialogs::current().saveFileName(w.get(), {QStringLiteral("All (*)"), QString(), path});
        // The fakes go back before the first check: a failing check returns at once, and cleanup
        // and the later tests need them.
        Dialogs::install(dialogs.get());
        QCOMPARE(chosen.value_or(QStringLiteral("<cancelled>")), path);
        // The remembered names in the rows are relative, so the name field must not show an
        // absolute path.
        QVERIFY2(!shownName.startsWith(QLatin1Char('/')) || remembered.startsWith(QLatin1Char('/')),
                 qPrintable(shownName));
        // Removed here because cleanup deletes files only.
        QDir(dir.filePath(QStringLiteral("a"))).removeRecursively();
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("cause"); // empty: the system's words, whatever they are
        QTest::newRow("read-only file") << "readonly.txt"
                                        << "readonly"
                                        << "The file is read-only.";
        QTest::newRow("missing folder") << "missing/out.txt"
                                        << ""
                                        << "";
        QTest::newRow("folder of that name") << "folder.txt"
                                             << "folder"
                                             << "It is a folder.";
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QString, setup);
        QFETCH(QString, cause);
        const QString path = dir.filePath(name);
        if (setup == QLatin1String("readonly")) {
            writeFile(path, "keep me");
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        } else if (setup == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(name));
        }
        w->outputArea()->setText("new");
        dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        // What failed, with the path in the system's form, and on a line after an empty one, why.
        QTRY_COMPARE(dialogs->messages.size(), 1);
        const QStringList parts = dialogs->messages[0].split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0], QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(path));
        if (cause.isEmpty())
            QVERIFY(!parts[1].trimmed().isEmpty());
        else
            QCOMPARE(parts[1], cause);
        if (setup == QLatin1String("readonly")) {
            QCOMPARE(readAll(path), QByteArray("keep me"));
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        if (setup == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).rmdir(name));
        // The dialog still remembers the path that failed.
        dialogs->saveAnswers.push_back(std::nullopt);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QCOMPARE(dialogs->saveOptions.value(1), path);
    }

    // Digits of a Convert, never stored, are written piece by piece (more than one piece here) and stay
    // unstored.
    void savesDigitsWithoutStoringThem()
    {
        ByteString text(300'000, 'a');
        for (std::size_t k = 0; k < text.size(); k += 7)
            text[k] = char(k % 251 + 1);
        w->inputArea()->setText(text);
        w->kindList()->setCurrentIndex(0);
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QVERIFY(w->outputArea()->isUnstored());
        dialogs->saveAnswers.push_back(dir.filePath(QStringLiteral("digits.txt")));
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogs->messages, QStringList{QStringLiteral("File saved in ") +
                                                    QDir::toNativeSeparators(dir.path() + QLatin1Char('/'))});
        QVERIFY(w->outputArea()->isUnstored());
        const QByteArray saved = readAll(dir.filePath(QStringLiteral("digits.txt")));
        QCOMPARE(saved.size(), qsizetype(text.size() * 8));
        QCOMPARE(saved, bytes(w->outputArea()->text()));
    }

    // A large save runs on a thread of its own: the window takes keys meanwhile, the note shows how much is
    // written, and Escape stops it, leaving the old file as it was and no box; left alone it ends with the
    // box, the file holding every digit.
    void aLargeSaveGoesOnWhileTheWindowAnswers_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("secondLink"); // written in place, its old bytes put back on a stop
        QTest::newRow("Escape stops it") << true << false;
        QTest::newRow("Escape stops it, a file with a second hard link") << true << true;
        QTest::newRow("left alone it ends") << false << false;
    }
    void aLargeSaveGoesOnWhileTheWindowAnswers()
    {
        QFETCH(bool, escape);
        QFETCH(bool, secondLink);
        const QString path = dir.filePath(QStringLiteral("large.txt"));
        writeFile(path, "old content");
#ifndef Q_OS_WIN
        if (secondLink)
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(dir.filePath(QStringLiteral("also.txt"))).constData()),
                     0);
#else
        if (secondLink)
            QSKIP("hard links are made with POSIX calls here");
#endif
        w->inputArea()->setText(ByteString(std::size_t(64) << 20, 'a')); // 512 MiB of digits
        w->kindList()->setCurrentIndex(0);
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        w->inputArea()->clear();
        const auto gate = std::make_shared<GatedSource>(w->outputArea()->source());
        const OpenAtEnd openAtEnd{*gate};
        w->outputArea()->setSource(gate);
        dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QVERIFY(w->isSaving());
        QTest::keyClicks(w->inputArea(), "typed");
        QCOMPARE(QByteArray::fromStdString(w->inputArea()->text()), QByteArray("typed"));
        QTRY_COMPARE(w->saveNote(), QStringLiteral("Saving 1.0 MB... Esc stops")); // 1 MiB written
        QVERIFY(w->isSaving());
        if (escape) {
            QTest::keyClick(w->inputArea(), Qt::Key_Escape);
            gate->open();
            QTRY_VERIFY(!w->isSaving());
            QCOMPARE(readAll(path), QByteArray("old content"));
            if (secondLink)
                QCOMPARE(readAll(dir.filePath(QStringLiteral("also.txt"))), QByteArray("old content"));
            QVERIFY(dialogs->messages.isEmpty());
        } else {
            gate->open();
            QTRY_VERIFY_WITH_TIMEOUT(!w->isSaving(), 300'000);
            QCOMPARE(dialogs->messages.size(), 1);
            QCOMPARE(QFileInfo(path).size(), qint64(512) << 20);
        }
        QCOMPARE(w->saveNote(), QString());
        QCOMPARE(QByteArray::fromStdString(w->inputArea()->text()),
                 QByteArray("typed")); // Escape took no key
    }

    void nodesThatAreNotFilesAreWrittenNeverReplaced_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("outcome"); // the message after the path's folder or the path
        QTest::addColumn<QString>("kind");
        QTest::newRow("a null device takes the bytes") << "null"
                                                       << "saved"
                                                       << "character device";
        QTest::newRow("a full device is a write error") << "full"
                                                        << "Stream write error"
                                                        << "character device";
        QTest::newRow("a pipe nobody reads fails at once") << "pipe"
                                                           << "cannot create"
                                                           << "pipe";
        QTest::newRow("a pipe being read gets the bytes") << "read pipe"
                                                          << "saved"
                                                          << "pipe";
        QTest::newRow("a .txt link to a pipe nobody reads") << "link to pipe"
                                                            << "cannot create"
                                                            << "pipe";
        QTest::newRow("a socket cannot be opened") << "socket"
                                                   << "cannot create"
                                                   << "socket";
    }
    void nodesThatAreNotFilesAreWrittenNeverReplaced()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows folders hold no devices, pipes or sockets");
#else
        QFETCH(QString, node);
        QFETCH(QString, outcome);
        QFETCH(QString, kind);
        QString path = dir.filePath(QStringLiteral("node.out"));
        int reader = -1;
        if (node == "null" || node == "full") {
            QVERIFY(makeDevice(path, node == "null" ? 3 : 7));
        } else if (node == "socket") {
            QVERIFY(makeSocket(path));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            if (node == "read pipe")
                reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            if (node == "link to pipe") {
                QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("out.txt"))));
                path = dir.filePath(QStringLiteral("out.txt"));
            }
        }
        w->outputArea()->setText("new");
        dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogs->messages.size(), 1);
        const QString expected =
            outcome == "saved" ? QStringLiteral("File saved in ") + QDir::toNativeSeparators(dir.path() + '/')
            : outcome == "cannot create" ? QStringLiteral("Cannot create file ") + path
                                         : outcome;
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].section(QStringLiteral("\n\n"), 0, 0), expected); // then why
        QCOMPARE(dialogs->messages[0] == expected, outcome == "saved");
        QCOMPARE(kindOf(path), kind);
        if (reader >= 0) {
            char got[16] = {};
            const ssize_t n = ::read(reader, got, sizeof got);
            ::close(reader);
            QCOMPARE(QByteArray(got, int(std::max<ssize_t>(n, 0))), QByteArray("new"));
        }
        QFile::remove(dir.filePath(QStringLiteral("out.txt")));
        QFile::remove(dir.filePath(QStringLiteral("node.out")));
#endif
    }

    // A file that another program holds open, as an editor or a spreadsheet does on Windows, cannot be
    // replaced: it stays as it was, and the box says so in Windows' words, with the path in Windows' form.
    void fileHeldOpenStaysAsItWas()
    {
#ifndef Q_OS_WIN
        QSKIP("only Windows keeps a file that a program holds open from being replaced");
#else
        const QString path = dir.filePath(QStringLiteral("held.txt"));
        writeFile(path, "held");
        // Opened to read, sharing reading only, as Notepad++ or Excel hold a file.
        const HANDLE held =
            CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                        GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        w->outputArea()->setText("new");
        dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogs->messages.size(), 1);
        CloseHandle(held);
        const QStringList parts = dialogs->messages[0].split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0], QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(path));
        QVERIFY(parts[0].contains(QLatin1Char('\\')) && !parts[0].contains(QLatin1Char('/')));
        QVERIFY(!parts[1].trimmed().isEmpty());
        qInfo() << "the box:" << dialogs->messages[0];
        QCOMPARE(readAll(path), QByteArray("held"));
        QCOMPARE(QDir(dir.path()).entryList({"held*"}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("held.txt")});
#endif
    }

    void fullDiskKeepsOldFile()
    {
#ifdef Q_OS_WIN
        QSKIP("the size limit of a process is a POSIX resource limit");
#else
        const QString path = dir.filePath(QStringLiteral("full.txt"));
        writeFile(path, "old content");
        // The size limit applies to a whole process, so the save runs in a child and the test's
        // own writes stay unaffected.
        QProcess child;
        child.start(QStringLiteral(SAVEBYTES_CHILD),
                    {path, QStringLiteral("100000"), QStringLiteral("4096")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
                 QStringLiteral("Stream write error"));
        QCOMPARE(child.exitCode(), 1);
        // The old bytes survive only if the failed write went somewhere other than the target
        // itself. The listing below then shows that nothing of that attempt is left.
        QCOMPARE(readAll(path), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("full.txt")});
#endif
    }

private:
    // Declared first and so destroyed last: the window goes before the fakes, and both before the
    // folder is deleted.
    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<MainWindow> w;
};

ZERONE_TEST_MAIN(TestSave)

#include "tst_save.moc"
