// Paste against clipboard owners that do not answer, or answer badly, in a real X server: the window stays
// usable, the wait shows, Escape stops it, a silent owner ends it with a message, and the input area keeps
// what it held. The owners are xclip stopped with SIGSTOP and a small program that misbehaves on purpose.
#include "ByteMemo.h"
#include "ClipboardText.h"
#include "ElapsedLessQueueWait.h"
#include "FakeDialogs.h"
#include "ProgramFolder.h"
#include "WindowTest.h"
#include "XcbClient.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <thread>

class TestPasteWait : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        WindowTest::initTestCase();
    }
    void init()
    {
        WindowTest::init();
        if (w)
            w->inputArea()->setText("kept");
    }
    void cleanup()
    {
        if (owner) {
            ::kill(pid_t(owner->processId()), SIGCONT);
            owner->kill();
            owner->waitForFinished();
            owner.reset();
        }
        WindowTest::cleanup();
    }

    // xclip owns the clipboard and is stopped: it never answers.
    void aSilentOwnerNeverHoldsTheWindowAndEndsWithAMessage()
    {
        QVERIFY(startOwner({"xclip", "-selection", "clipboard", "-i", "-quiet"}, "the silent one's text"));
        stopOwner();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton); // Paste
        QVERIFY(w->inputArea()->isPasting());
        // The window goes on: a key typed meanwhile lands, and the event loop never stalls for long.
        w->inputArea()->setFocus();
        w->inputArea()->setCaretPosition(4);
        QTest::keyClicks(w->inputArea(), "!");
        QCOMPARE(w->inputArea()->text(), "kept!");
        qint64 longestGap = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { longestGap = std::max(longestGap, gap.restart()); });
        tick.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::overrideCursor(), 2000); // the wait shows
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QTRY_VERIFY_WITH_TIMEOUT(!w->inputArea()->isPasting(), 10000);
        qInfo("gave up after %lld ms; the event loop's longest stall meanwhile: %lld ms", clock.elapsed(),
              longestGap);
        QCOMPARE(dialogs->messages, QStringList{ByteMemo::ownerSilentMessage()});
        QCOMPARE(w->inputArea()->text(), "kept!");
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Escape ends the wait at once, wherever the focus is; the answer that comes later changes nothing.
    void escapeStopsTheWaitAndALateAnswerChangesNothing()
    {
        QVERIFY(startOwner({"xclip", "-selection", "clipboard", "-i", "-quiet"}, "late"));
        stopOwner();
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton); // the focus is on the Paste button now
        QVERIFY(w->inputArea()->isPasting());
        QTest::keyClick(w->pasteButton(), Qt::Key_Escape);
        QVERIFY(!w->inputArea()->isPasting());
        ::kill(pid_t(owner->processId()), SIGCONT);
        QTest::qWait(500);
        QCOMPARE(w->inputArea()->text(), "kept");
        QCOMPARE(dialogs->messages, QStringList{});
    }

    // An owner that answers late: the wait shows, then the text lands at the caret, where the user left it
    // meanwhile.
    void aLateAnswerLandsAtTheCaret()
    {
        QVERIFY(startOwner({"xclip", "-selection", "clipboard", "-i", "-quiet"}, " late"));
        stopOwner();
        w->inputArea()->setFocus();
        w->inputArea()->setCaretPosition(0);
        QTest::keyClick(w->inputArea(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(w->inputArea()->isPasting());
        QTest::keyClick(w->inputArea(), Qt::Key_End);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::overrideCursor(), 2000);
        ::kill(pid_t(owner->processId()), SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(!w->inputArea()->isPasting(), 5000);
        QCOMPARE(w->inputArea()->text(), "kept late");
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(dialogs->messages, QStringList{});
    }

    // The context menu opens at once while the clipboard's owner is stopped, Paste enabled: whether there
    // is something to paste is the X server's answer, never the owner's.
    void theContextMenuOpensAtOnceWhileTheOwnerIsStopped()
    {
        QVERIFY(startOwner({"xclip", "-selection", "clipboard", "-i", "-quiet"}, "stopped"));
        stopOwner();
        ByteMemo *area = w->inputArea();
        QElapsedTimer clock;
        clock.start();
        QWidget *viewport = area->viewport(); // where a right click lands
        QContextMenuEvent event(QContextMenuEvent::Mouse, viewport->rect().center(),
                                viewport->mapToGlobal(viewport->rect().center()));
        QCoreApplication::sendEvent(viewport, &event);
        const qint64 took = clock.elapsed();
        QMenu *menu = area->findChild<QMenu *>();
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        const auto paste = std::find_if(actions.begin(), actions.end(),
                                        [](QAction *a) { return a->text().remove('&') == "Paste"; });
        QVERIFY(paste != actions.end());
        QVERIFY((*paste)->isEnabled());
        QVERIFY2(took < 500, qPrintable(QString("the menu took %1 ms").arg(took)));
        QTRY_VERIFY(menu->isVisible());
        menu->close();
    }

    // Owners that answer badly: each paste ends by itself (with the message that says why), or with
    // Escape, and the input keeps its text.
    void oddOwnersEndCleanly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("escape"); // the user stops it
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("dies in the middle") << "dies" << false << QStringList{PasteWait::ownerGoneMessage()};
        QTest::newRow("text in 32-bit units") << "format32" << false << QStringList{};
        QTest::newRow("pieces for ever") << "endless" << true << QStringList{};
    }
    void oddOwnersEndCleanly()
    {
        QFETCH(QString, mode);
        QFETCH(bool, escape);
        QFETCH(QStringList, messages);
        QVERIFY(startOwner({QStringLiteral(ODD_OWNER), mode}, {}));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton);
        if (escape) {
            QTest::qWait(1500);
            QVERIFY(w->inputArea()->isPasting());
            QTest::keyClick(w->pasteButton(), Qt::Key_Escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w->inputArea()->isPasting(), 10000);
        // Told at once, not after the silence an owner that does not answer is given.
        if (!escape)
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString("ended after %1 ms").arg(clock.elapsed())));
        QCOMPARE(dialogs->messages, messages);
        QCOMPARE(w->inputArea()->text(), "kept");
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // An owner that sends for ever, the user doing nothing: the paste stops before memory runs short
    // (judged here against 40 MB of available memory), the area keeps what it had, and a box says why.
    void anEndlessStreamStopsBeforeMemoryRunsShort()
    {
        BackgroundRead::setAvailableMemory(40u << 20);
        const auto restore = qScopeGuard([] { BackgroundRead::setAvailableMemory(0); });
        QVERIFY(startOwner({QStringLiteral(ODD_OWNER), "endless"}, {}));
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->inputArea()->isPasting(), 60000);
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY2(dialogs->messages.first().startsWith("The clipboard kept sending more text than memory"),
                 qPrintable(dialogs->messages.first()));
        QCOMPARE(w->inputArea()->text(), "kept");
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Copy pressed again and again while another program reads a large copy of text beyond ASCII: the text
    // is made piece by piece as it goes, on the owner's thread, so each Copy costs the window next to
    // nothing, and the reader gets every byte.
    void aCopyWhileAnotherProgramReadsCostsTheWindowNothing()
    {
        ByteString text;
        for (std::size_t k = 0; text.size() < (24u << 20); ++k)
            text += k % 7 == 0 ? "caf\xE9 \x80\r\n" : "plain words ";
        const std::size_t utf8Size = ClipboardText::fromBytes(text).size();
        ByteMemo *area = w->outputArea();
        area->setText(std::move(text));
        area->setFocus();
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);

        std::atomic<bool> asked{false};
        std::atomic<std::size_t> read{0};
        std::atomic<bool> done{false};
        std::thread reader([&] {
            read = readClipboardUtf8(asked);
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return asked.load(); }, 5000));
        qint64 longest = 0;
        ElapsedLessQueueWait gap;
        for (int k = 0; k < 10 && !done; ++k) {
            gap.start();
            QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
            longest = std::max(longest, gap.restart());
            QTest::qWait(20); // the user's pace
        }
        const bool ended = QTest::qWaitFor([&] { return done.load(); }, 60000);
        reader.join();
        QVERIFY(ended);
        QCOMPARE(read.load(), utf8Size);
        qInfo("the longest Copy took %lld ms", longest);
        QVERIFY2(longest <= 100, qPrintable(QString("a Copy took %1 ms").arg(longest)));
    }

private:
    // Another program reading the clipboard as UTF-8 text, on a connection of its own: says when its
    // request is out, and gives the number of bytes it read in the end (0 when it got none).
    static std::size_t readClipboardUtf8(std::atomic<bool> &asked)
    {
        std::size_t total = 0;
        const bool whole =
            ::readClipboardUtf8([&] { asked = true; }, [&](std::size_t size) { total += size; });
        return whole ? total : 0;
    }

    // Starts `command` as the clipboard's owner (with `text` on its input, when given) and waits until it
    // owns the clipboard.
    bool startOwner(const QStringList &command, const QString &text)
    {
        owner = std::make_unique<QProcess>();
        owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner->start(command.first(), command.mid(1));
        if (!owner->waitForStarted())
            return false;
        if (!text.isNull()) {
            owner->write(text.toUtf8());
            owner->closeWriteChannel();
        } else if (!owner->waitForReadyRead(5000)) { // "owned"
            return false;
        }
        // Until another program sees it as the owner.
        for (int k = 0; k < 100; ++k) {
            QProcess probe;
            probe.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", "TARGETS"});
            probe.waitForFinished();
            if (probe.exitCode() == 0)
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    void stopOwner() { ::kill(pid_t(owner->processId()), SIGSTOP); }

    std::unique_ptr<QProcess> owner;
};

ZERONE_TEST_MAIN(TestPasteWait)
#include "tst_pastewait.moc"
