// The clipboard on Wayland, in a real compositor (sway, headless) with the real window: keys come from the
// compositor (wtype), another program copies and reads with wl-clipboard, and the window's event loop is
// watched the whole time, so a transfer that holds it up fails the test.
#include "ByteMemo.h"
#include "ClipboardText.h"
#include "CodePage.h"
#include "CompositorFocus.h"
#include "ElapsedLessQueueWait.h"
#include "FakeDialogs.h"
#include "OutsidePrograms.h"
#include "PasteWait.h"
#include "ProgramFolder.h"
#include "WaylandSelection.h"
#include "WindowTest.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <wayland-client.h>

namespace {

// Text with every kind of byte the areas hold: CR LF, a lone CR and LF, a tab, the characters 128-255.
ByteString mixedBytes()
{
    ByteString bytes = "line one\r\nlone\rcr and lone\nlf\ttab ";
    for (int b = 0xA0; b < 0x100; ++b)
        bytes += char(b);
    return bytes;
}

// Plain text of `size` bytes in lines of 80.
ByteString largeText(std::size_t size)
{
    ByteString text;
    text.reserve(size);
    for (std::size_t k = 0; text.size() < size; ++k)
        text += (k % 81 == 80) ? '\n' : char('a' + k % 26);
    text.resize(size);
    return text;
}

// ASCII text as it is pasted: each line break becomes CR LF.
ByteString withCrLf(const ByteString &text)
{
    ByteString pasted;
    pasted.reserve(text.size() + text.size() / 40);
    for (const char c : text)
        pasted += c == '\n' ? ByteString("\r\n") : ByteString(1, c);
    return pasted;
}

// The longest the window's event loop may stall while a transfer goes on, in its own time (a busy machine's
// wait for a processor left out). The address sanitizer slows Qt's own event handling about threefold, so
// the sanitized build is allowed more.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 MaxStallMs = 250;
#else
constexpr qint64 MaxStallMs = 100;
#endif

// Notes that a drag moved over a widget.
class DragSeen : public QObject
{
public:
    explicit DragSeen(QWidget *widget) : m_widget(widget) {}
    bool moved = false;
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::DragMove && receiver->isWidgetType() &&
            (receiver == m_widget || m_widget->isAncestorOf(static_cast<QWidget *>(receiver))))
            moved = true;
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

class TestWayland : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        WindowTest::initTestCase();
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
        QVERIFY(WaylandSelection::available());
        QVERIFY(outside.start(dir.path()));
        // Qt loads the cursor theme when a busy pointer first shows, and fontconfig the note's small font
        // when a paste first waits: once per program, not the clipboard's. (The font takes 0.4 ms in an
        // optimised build, but about 100 ms here, where the sanitizer unwinds the stack at every allocation.)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        QCoreApplication::processEvents();
        QGuiApplication::restoreOverrideCursor();
        QFontMetrics(ByteMemo::pasteNoteFont()).height();
        connect(&tick, &QTimer::timeout, this, [this] {
            const qint64 gap = sinceTick.restart();
            ++ticks;
            // A paste's bytes are taken into the area once they have all come: that is the area's own cost,
            // which the benchmarks measure, not the transfer's.
            if (!onlyWhilePasting || w->inputArea()->isPasting())
                longestStall = std::max(longestStall, gap);
        });
        tick.start(5);
    }
    void cleanupTestCase()
    {
        QVERIFY(closeWindow(w, dialogs));
        WindowTest::cleanupTestCase();
    }
    void init()
    {
        dialogs->messages.clear();
        w->inputArea()->setText("kept");
        restartWatch();
    }
    void cleanup()
    {
        for (auto &p : programs) {
            ::kill(pid_t(p->processId()), SIGCONT);
            p->kill();
            p->waitForFinished();
        }
        programs.clear();
        WaylandSelection::setIdleLimit(std::chrono::seconds(30));
        outside.stopAll();
    }

    // Select all and Ctrl+C in the output area, then another program reads each type: exactly the bytes,
    // each CR LF a "\n" in text, the bytes themselves in our own type; the window never waits meanwhile.
    void copyGivesEveryTypeExactly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("short text") << QByteArray("Hi there");
        QTest::newRow("line breaks, control bytes and 160-255") << QByteArray::fromStdString(mixedBytes());
        QTest::newRow("20 MiB") << QByteArray::fromStdString(largeText(20 << 20));
    }
    void copyGivesEveryTypeExactly()
    {
        QFETCH(QByteArray, bytes);
        const ByteString raw = bytes.toStdString();
        copyFromOutput(raw);
        // The expected digests first: hashing 20 MiB here would stall this event loop itself.
        const QByteArray textDigest = digest(QByteArray::fromStdString(ClipboardText::fromBytes(raw)));
        const QByteArray bytesDigest = digest(bytes);
        restartWatch();
        for (const char *type : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT"})
            QCOMPARE(readDigest(type), textDigest);
        QCOMPARE(readDigest("application/x-zerone-bytes"), bytesDigest);
        checkStall();
    }

    // Latin-1 (STRING) is given when every character fits it, and refused (nothing) otherwise.
    void latin1IsGivenWhenItFits()
    {
        copyFromOutput("caf\xE9");
        QCOMPARE(readClipboard({"-t", "STRING"}), QByteArray("caf\xE9"));
        copyFromOutput("\x80 euro");
        QCOMPARE(readClipboard({"-t", "STRING"}), QByteArray());
    }

    // Selecting with the keys offers the selection to a middle click elsewhere.
    void aSelectionGoesToThePrimarySelection()
    {
        w->outputArea()->setText("primary bytes");
        w->outputArea()->setFocus();
        QVERIFY(press("ctrl+a"));
        QTRY_COMPARE(readClipboard({"-p"}), QByteArray("primary bytes"));
    }

    // From one area to the other through the clipboard, every byte as it was (a lone LF, 128-255).
    void ourOwnCopyPastesExactly()
    {
        copyFromOutput(mixedBytes());
        w->inputArea()->clear();
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        QTRY_COMPARE(w->inputArea()->text(), mixedBytes());
    }

    // Another program's copy, pasted with Ctrl+V: its line breaks become CR LF, its characters the code
    // page's bytes; the paste comes in the background.
    void pasteTakesAnotherProgramsText_data()
    {
        QTest::addColumn<QByteArray>("copied");
        QTest::addColumn<QByteArray>("pasted");
        QTest::newRow("short text") << QByteArray("from outside") << QByteArray("from outside");
        QTest::newRow("LF and CR LF become CR LF, a lone CR stays")
            << QByteArray("a\nb\r\nc\rd") << QByteArray("a\r\nb\r\nc\rd");
        QTest::newRow("characters of the code page, and one it lacks")
            << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\x83") << QByteArray("caf\xE9 \x80 ?");
        const ByteString large = largeText(20 << 20);
        QByteArray expected = QByteArray::fromStdString(large);
        expected.replace("\n", "\r\n");
        QTest::newRow("20 MiB") << QByteArray::fromStdString(large) << expected;
    }
    void pasteTakesAnotherProgramsText()
    {
        QFETCH(QByteArray, copied);
        QFETCH(QByteArray, pasted);
        QVERIFY(startOwner(copied));
        w->inputArea()->clear();
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        restartWatch(); // typing with wtype holds this process up, not the window's work
        onlyWhilePasting = true;
        QTRY_VERIFY_WITH_TIMEOUT(!w->inputArea()->isPasting(), 20000);
        const int ticksThen = ticks; // the tick after the paste, which the end of the paste may have held up
        QTRY_VERIFY(ticks > ticksThen);
        onlyWhilePasting = false;
        const qint64 stall = longestStall;
        QCOMPARE(QByteArray::fromStdString(w->inputArea()->text()), pasted);
        checkStall(stall);
    }

    // A GTK 3 program on the other side: what it copies is pasted, what Zerone copies it reads.
    void aGtkProgramOnTheOtherSide()
    {
        QFile file(dir.filePath("gtk"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from GTK caf\xC3\xA9\nline");
        file.close();
        const Outside::Job copied = outside.startInBackground(
            QString("GDK_BACKEND=wayland /usr/bin/python3 %1/gtk_wayland.py copy %2")
                .arg(SOURCE_DIR, file.fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(readFile(copied.output).startsWith("copied"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 5000); // the focus comes back as GTK hides its window
        w->inputArea()->clear();
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        QTRY_COMPARE(w->inputArea()->text(), ByteString("from GTK caf\xE9\r\nline"));
        outside.stop(copied);

        copyFromOutput("to GTK caf\xE9\r\n\x80");
        QCOMPARE(outside.run(
                     QString("GDK_BACKEND=wayland /usr/bin/python3 %1/gtk_wayland.py read").arg(SOURCE_DIR)),
                 QByteArray("to GTK caf\xC3\xA9\n\xE2\x82\xAC"));
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 5000);
    }

    // Text dragged from a GTK program into the input area with a pointer the compositor moves as a mouse
    // (through wayvnc): the drop goes through Qt's drag and drop beside Zerone's own clipboard, and the text
    // arrives exactly, its line break as CR LF.
    void aDropFromAGtkProgram()
    {
        QFile file(dir.filePath("dragged"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("dropped caf\xC3\xA9\nline");
        file.close();
        const QString vnc = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vnc.sock";
        const Outside::Job wayvnc = outside.startInBackground("exec wayvnc -u " + vnc);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(vnc), 10000);
        QProcess pointer;
        pointer.start("/usr/bin/python3", {QString(SOURCE_DIR) + "/../common/vnc_pointer.py", vnc});
        const auto point = [&](const QString &command) {
            pointer.write(command.toLatin1() + '\n');
            return QTest::qWaitFor([&] { return pointer.canReadLine() && pointer.readLine() == "ok\n"; },
                                   5000);
        };
        // GTK's window takes the whole screen under Zerone's, which floats in the middle.
        const Outside::Job gtk = outside.startInBackground(
            QString("GDK_BACKEND=wayland exec /usr/bin/python3 %1/gtk_wayland.py drag %2")
                .arg(SOURCE_DIR, file.fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(readFile(gtk.output).startsWith("ready"), 10000);
        const auto stopOthers = qScopeGuard([&] {
            pointer.kill();
            pointer.waitForFinished();
            outside.stop(gtk);
            outside.stop(wayvnc);
        });
        const QPoint origin = windowOrigin();
        QVERIFY(!origin.isNull());
        const QPoint target = origin + w->inputArea()->mapTo(w.get(), w->inputArea()->rect().center());

        DragSeen seen(w->inputArea());
        qApp->installEventFilter(&seen);
        QVERIFY(point("move 40 400"));
        QVERIFY(point("press"));
        for (int x = 45; x <= 60; x += 5) // past GTK's drag threshold of 8 pixels
            QVERIFY(point(QString("move %1 400").arg(x)));
        QTRY_VERIFY_WITH_TIMEOUT(readFile(gtk.output).contains("dragging"), 5000);
        for (int k = 1; k <= 10; ++k)
            QVERIFY(point(QString("move %1 %2")
                              .arg(60 + (target.x() - 60) * k / 10)
                              .arg(400 + (target.y() - 400) * k / 10)));
        QTRY_VERIFY_WITH_TIMEOUT(seen.moved, 5000);
        QVERIFY(point("release"));
        QTRY_COMPARE(w->inputArea()->text(), ByteString("keptdropped caf\xE9\r\nline"));
    }

    // The real save dialog, then the box that says where the file went: the window below is never marked as
    // wanting attention while the box is shown (as with GTK's dialogs under the same compositor), and the
    // file holds the output area's bytes. Whether the compositor's answers come before the box opens is a
    // race, so the round is run a few times.
    void theBoxAfterSavingLeavesTheWindowUnmarked()
    {
        Dialogs::install(nullptr);
        const auto fakesBack = qScopeGuard([this] { Dialogs::install(dialogs.get()); });
        const QString path = dir.filePath("saved.txt");
        for (int round = 1; round <= 5; ++round) {
            w->saveDialog()->setFileName(path); // proposed, so that Enter takes it
            w->outputArea()->setText("saved \xE9 " + ByteString(std::size_t(round), '!'));
            QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 5000);

            int step = 0;
            QStringList urgent;
            QString boxText;
            QTimer driver;
            connect(&driver, &QTimer::timeout, this, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal || modal->windowHandle() != QGuiApplication::focusWindow())
                    return;
                if (step == 0 && qobject_cast<QFileDialog *>(modal)) {
                    step = 1;
                    press("Return");
                } else if (step == 1 && qobject_cast<QMessageBox *>(modal)) {
                    step = 2;
                    // Whatever Qt asked of the compositor until now has been answered, and what Qt sent in
                    // answer to those answers has been taken in.
                    wl_display_roundtrip(CompositorFocus::qtWaylandConnection());
                    wl_display_roundtrip(CompositorFocus::qtWaylandConnection());
                    urgent = urgentWindows();
                    boxText = static_cast<QMessageBox *>(modal)->text();
                    press("Return");
                }
            });
            driver.start(10);
            w->saveButton()->click(); // the save goes on on a thread of its own, then the box shows
            QTRY_COMPARE(step, 2);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            driver.stop();

            QVERIFY2(urgent.isEmpty(),
                     qPrintable(QString("round %1: marked: %2").arg(round).arg(urgent.join(", "))));
            QCOMPARE(boxText, "File saved in " + dir.path() + "/");
            QCOMPARE(readFile(path), QByteArray("saved \xE9 ") + QByteArray(round, '!'));
        }
    }

    // Under a Cyrillic locale the bytes are Windows-1251: Cyrillic goes out as Cyrillic and comes back.
    void cyrillicBothWays()
    {
        if (CodePage::name(CodePage::selected()) != "Windows-1251")
            QSKIP("runs under ru_RU (tst_wayland_ru)");
        copyFromOutput("\xCF\xF0\xE8\xE2\xE5\xF2"); // Привет
        QCOMPARE(readClipboard({"-t", "text/plain;charset=utf-8"}), QByteArray("Привет"));
        QVERIFY(startOwner("Мир"));
        w->inputArea()->clear();
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        QTRY_COMPARE(w->inputArea()->text(), ByteString("\xCC\xE8\xF0"));
    }

    // An owner that stops answering: the wait shows, the window goes on, and after 4 s without a byte the
    // user is told; the area keeps its text.
    void aStoppedOwnerEndsWithAMessage()
    {
        QVERIFY(startOwner("silent"));
        ::kill(pid_t(programs.back()->processId()), SIGSTOP);
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        restartWatch();
        QTRY_VERIFY(w->inputArea()->isPasting());
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::overrideCursor(), 2000); // the wait shows
        QTRY_VERIFY_WITH_TIMEOUT(!w->inputArea()->isPasting(), 10000);
        QCOMPARE(dialogs->messages, QStringList{ByteMemo::ownerSilentMessage()});
        QCOMPARE(w->inputArea()->text(), "kept");
        QVERIFY(!QGuiApplication::overrideCursor());
        checkStall();
    }

    // Escape ends the wait at once; the answer that comes later changes nothing.
    void escapeStopsTheWaitAndALateAnswerChangesNothing()
    {
        QVERIFY(startOwner("late"));
        ::kill(pid_t(programs.back()->processId()), SIGSTOP);
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        QTRY_VERIFY(w->inputArea()->isPasting());
        QVERIFY(press("Escape"));
        QTRY_VERIFY(!w->inputArea()->isPasting());
        ::kill(pid_t(programs.back()->processId()), SIGCONT);
        // The owner answers requests in turn: once another reader has its text, it has answered ours too.
        QCOMPARE(readClipboard({}), QByteArray("late"));
        QCoreApplication::processEvents();
        QCOMPARE(w->inputArea()->text(), "kept");
        QCOMPARE(dialogs->messages, QStringList{});
    }

    // An owner that goes away in the middle of sending, once it has sent a part and stopped: killed while it
    // holds the pipe open, or closing the pipe as it ends itself. The user is told at once, as on X11, and
    // the area keeps what it had. An owner that sends everything and closes the pipe, living on, is pasted
    // whole.
    void anOwnerThatGoesAwayInTheMiddleIsToldAtOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<bool>("gone");
        QTest::newRow("killed after a part") << "stalls" << true << true;
        QTest::newRow("ends after a part") << "quits" << false << true;
        QTest::newRow("sends everything") << "whole" << false << false;
    }
    void anOwnerThatGoesAwayInTheMiddleIsToldAtOnce()
    {
        QFETCH(QString, mode);
        QFETCH(bool, killed);
        QFETCH(bool, gone);
        ByteString text = largeText(3 << 20);
        text.replace(0, 3, "\xC3\xA9\n"); // é and a line break, as another program sends them
        QFile file(dir.filePath("owned"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        file.close();
        auto owner = std::make_unique<QProcess>();
        owner->start(WAYLAND_OWNER, {mode, file.fileName(), QString::number(1 << 20)});
        QVERIFY(owner->waitForStarted());
        QProcess *started = owner.get();
        programs.push_back(std::move(owner));
        QByteArray said;
        const auto says = [&](const char *word) {
            said += started->readAllStandardOutput();
            return said.contains(word);
        };
        QTRY_VERIFY_WITH_TIMEOUT(says("owned"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 5000); // the focus comes back as the owner hides
        if (!gone)
            w->inputArea()->clear();
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        if (killed) {
            QTRY_VERIFY_WITH_TIMEOUT(says("stalled"), 10000);
            ::kill(pid_t(started->processId()), SIGKILL);
        }
        const ByteString pasted = "\xE9\r\n" + withCrLf(text.substr(3));
        // The message comes far sooner than the owner's silence limit, after which it would be another.
        if (gone)
            QTRY_VERIFY_WITH_TIMEOUT(!dialogs->messages.isEmpty(), 10000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(w->inputArea()->byteCount(), pasted.size(), 10000);
        QVERIFY(!w->inputArea()->isPasting());
        QCOMPARE(dialogs->messages, gone ? QStringList{PasteWait::ownerGoneMessage()} : QStringList{});
        QVERIFY(w->inputArea()->text() == (gone ? ByteString("kept") : pasted));
    }

    // wl-copy killed once the paste has begun. When it had handed the writing to its helper (cat), the helper
    // writes on after it has gone and everything comes; when it went before that, nothing came and the user
    // is told, the area as it was. Never is a part pasted as if it were all.
    void anOwnerKilledOnceThePasteHasBegun()
    {
        const ByteString large = largeText(20 << 20);
        QVERIFY(startOwner(QByteArray::fromStdString(large)));
        w->inputArea()->clear();
        w->inputArea()->setFocus();
        QVERIFY(press("ctrl+v"));
        QTRY_VERIFY(w->inputArea()->isPasting());
        ::kill(pid_t(programs.back()->processId()), SIGKILL);
        const std::size_t whole = large.size() + large.size() / 81; // each line break as CR LF
        QTRY_VERIFY2_WITH_TIMEOUT(
            w->inputArea()->byteCount() == whole || !dialogs->messages.isEmpty(),
            qPrintable(QString("%1 %2").arg(w->inputArea()->byteCount()).arg(w->inputArea()->isPasting())),
            10000);
        QVERIFY(!w->inputArea()->isPasting());
        qInfo(dialogs->messages.isEmpty() ? "the text came whole" : "the user was told");
        if (dialogs->messages.isEmpty()) {
            QVERIFY(w->inputArea()->text() == withCrLf(large));
        } else {
            QCOMPARE(dialogs->messages, QStringList{PasteWait::ownerGoneMessage()});
            QCOMPARE(w->inputArea()->byteCount(), std::size_t(0));
        }
        QVERIFY(press("x")); // the window still answers
        QTRY_VERIFY(w->inputArea()->text().ends_with('x'));
    }

    // Each reader has a transfer of its own: while one stalls, another reads everything at once, and a new
    // Copy meanwhile costs the window nothing.
    void aReaderThatStallsHoldsUpNoOtherReader()
    {
        const ByteString large = largeText(8 << 20);
        copyFromOutput(large);
        const int threadsBefore = threadCount();
        const Outside::Job stalled = outside.startInBackground("wl-paste -n | (sleep 20; wc -c)");
        QTRY_VERIFY(threadCount() > threadsBefore); // its transfer has begun
        const QByteArray size = QByteArray::number(qulonglong(ClipboardText::fromBytes(large).size()));
        QCOMPARE(outside.run("wl-paste -n | wc -c", 10000).trimmed(), size);
        QVERIFY(press("ctrl+c"));
        restartWatch();
        QCOMPARE(outside.run("wl-paste -n | wc -c", 10000).trimmed(), size);
        checkStall();
        outside.stop(stalled);
    }

    // A reader that stops reading costs the window nothing, and is given up on after the idle limit; one
    // that goes away ends only its own transfer.
    void aStalledReaderIsGivenUpOn()
    {
        const ByteString large = largeText(8 << 20);
        copyFromOutput(large);
        WaylandSelection::setIdleLimit(std::chrono::milliseconds(1000));
        restartWatch();
        // The reader's reader sleeps 4 s before it reads: by then we have given up, so it gets less.
        const qulonglong got = outside.run("wl-paste -n | (sleep 4; wc -c)").trimmed().toULongLong();
        QVERIFY2(got < large.size() - large.size() / 80, qPrintable(QString("read %1").arg(got)));
        // One that goes away at once (head takes a little and ends).
        QCOMPARE(outside.run("wl-paste -n | head -c 10"), QByteArray::fromStdString(large.substr(0, 10)));
        checkStall();
        // Still the owner, and whole for the next reader.
        WaylandSelection::setIdleLimit(std::chrono::seconds(30));
        QCOMPARE(readClipboard({"-t", "text/plain"}).size(),
                 qsizetype(ClipboardText::fromBytes(large).size()));
    }

    // Convert's digits of 50 MB of text (400 MB), copied while a history tool reads every copy: the window
    // never waits, and another program reads them all.
    void fourHundredMegabytesOfDigitsWithAHistoryTool()
    {
        w->inputArea()->setText(largeText(50'000'000));
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QCOMPARE(w->outputArea()->byteCount(), std::size_t(400'000'000));
        const Outside::Job history = outside.startInBackground("wl-paste -n --watch wc -c");
        w->outputArea()->setFocus();
        QVERIFY(press("ctrl+a"));
        QVERIFY(press("ctrl+c"));
        restartWatch();
        QTRY_VERIFY_WITH_TIMEOUT(readFile(history.output).contains("400000000"), 60000);
        QCOMPARE(outside.run("wl-paste -n -t text/plain | wc -c").trimmed(), QByteArray("400000000"));
        qInfo("the event loop's longest stall: %lld ms", longestStall);
        checkStall();
        w->inputArea()->clear();
        w->outputArea()->clear();
    }

private:
    // Every node of the compositor's tree of outputs, workspaces and windows, parents before children; none
    // when swaymsg gives no tree.
    static QList<QJsonObject> swayNodes()
    {
        QProcess tree;
        tree.start("swaymsg", {"-r", "-t", "get_tree"});
        if (!tree.waitForFinished())
            return {};
        const QJsonDocument document = QJsonDocument::fromJson(tree.readAllStandardOutput());
        QList<QJsonObject> nodes;
        if (document.isObject())
            nodes << document.object();
        for (qsizetype i = 0; i < nodes.size(); ++i)
            for (const char *children : {"nodes", "floating_nodes"})
                for (const QJsonValue &child : nodes[i].value(children).toArray())
                    nodes << child.toObject();
        return nodes;
    }

    // Where the compositor shows the window's content on its screen (Wayland tells a program nothing of it).
    QPoint windowOrigin() const
    {
        for (const QJsonObject &node : swayNodes())
            if (node.value("name").toString() == w->windowTitle()) {
                const QJsonObject rect = node.value("rect").toObject(),
                                  inner = node.value("window_rect").toObject();
                return QPoint(rect.value("x").toInt() + inner.value("x").toInt(),
                              rect.value("y").toInt() + inner.value("y").toInt());
            }
        return {};
    }

    static int threadCount()
    {
        const QByteArray status = readFile("/proc/self/status");
        const qsizetype at = status.indexOf("Threads:");
        return at < 0 ? 0 : status.mid(at + 8, status.indexOf('\n', at) - at - 8).trimmed().toInt();
    }

    // The names of the windows (and workspaces) the compositor shows as wanting attention.
    static QStringList urgentWindows()
    {
        const QList<QJsonObject> nodes = swayNodes();
        if (nodes.isEmpty())
            return {"(no tree from swaymsg)"};
        QStringList names;
        for (const QJsonObject &node : nodes)
            if (node.value("urgent").toBool())
                names << node.value("name").toString();
        return names;
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void checkStall(qint64 stall = -1)
    {
        if (stall < 0)
            stall = longestStall;
        qInfo("the window's event loop stalled at most %lld ms", stall);
        QVERIFY2(stall <= MaxStallMs, qPrintable(QString("the window stalled %1 ms").arg(stall)));
    }

    void restartWatch()
    {
        QCoreApplication::processEvents();
        sinceTick.start();
        longestStall = 0;
    }

    // Puts `bytes` into the output area and copies them there with the keys.
    void copyFromOutput(const ByteString &bytes)
    {
        QCOMPARE(QProcess::execute("wl-copy", {"-c"}), 0);
        QTRY_VERIFY(!hasTypes());
        w->outputArea()->setText(bytes);
        w->outputArea()->setFocus();
        QVERIFY(press("ctrl+a"));
        QVERIFY(press("ctrl+c"));
        QTRY_VERIFY(hasTypes());
    }

    bool hasTypes()
    {
        QProcess list;
        list.start("wl-paste", {"-l"});
        return list.waitForFinished() && list.readAllStandardOutput().contains("application/x-zerone-bytes");
    }

    static QByteArray digest(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    // The digest of what another program reads from the clipboard as `type`, taken outside this process so
    // that the window's event loop has nothing to do with the reading.
    QByteArray readDigest(const char *type)
    {
        return outside.run(QString("wl-paste -n -t '%1' | sha256sum").arg(type)).left(64);
    }

    // What another program reads from the clipboard, the event loop running meanwhile.
    QByteArray readClipboard(const QStringList &args) { return outside.run("wl-paste -n " + args.join(' ')); }

    // wl-copy in the foreground owns the clipboard with `bytes`, until another owner takes over.
    bool startOwner(const QByteArray &bytes)
    {
        QFile file(dir.filePath("copied"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        auto owner = std::make_unique<QProcess>();
        owner->setStandardInputFile(file.fileName());
        owner->start("wl-copy", {"-f", "-t", "text/plain;charset=utf-8"});
        if (!owner->waitForStarted())
            return false;
        programs.push_back(std::move(owner));
        return QTest::qWaitFor(
            [&] {
                QProcess list;
                list.start("wl-paste", {"-l"});
                return list.waitForFinished() && list.readAllStandardOutput().contains("text/plain") &&
                       !hasTypes();
            },
            20000);
    }

    std::vector<std::unique_ptr<QProcess>> programs;
    Outside outside;
    QTimer tick;
    int ticks = 0;
    ElapsedLessQueueWait sinceTick; // a busy machine's wait for a processor is left out
    qint64 longestStall = 0;
    bool onlyWhilePasting = false;
};

ZERONE_TEST_MAIN(TestWayland)
#include "tst_wayland.moc"
