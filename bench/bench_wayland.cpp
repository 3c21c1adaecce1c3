// The clipboard on Wayland as a user meets it: the real window under the compositor the script starts, keys
// typed through the compositor (wtype), wl-copy and wl-paste as the other programs, each a whole process.
// For 50 MB of text (or the size given), five runs paired with the references, medians: Paste with Ctrl+V
// until the bytes are in the area, against wl-paste reading the same text from wl-copy; Convert; another
// program reading the 400 MB of digits, against wl-copy -> wl-paste of the same digits; a history tool
// (wl-paste --watch) reading a Copy. The window's event loop is watched all along: its longest stall while
// bytes travel is printed. Memory: the program's peak, in bytes per byte of text. Usage: bench_wayland [MB]
// (run by bench/wayland.sh under a private sway)

#include "ByteMemo.h"
#include "MainWindow.h"
#include "OutsidePrograms.h"
#include "ZeroneApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

long statusKb(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').first().toLong();
    return 0;
}

// The longest stall of the event loop since the last restart, counted only while `counting`.
struct StallWatch
{
    QTimer tick;
    QElapsedTimer since;
    qint64 longest = 0;
    bool counting = true;
    StallWatch()
    {
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 gap = since.restart();
            if (counting)
                longest = std::max(longest, gap);
        });
        since.start();
        tick.start(2);
    }
};

constexpr int Runs = 5;

template <class Predicate> void mustWait(Predicate predicate, int ms, const char *what)
{
    if (!QTest::qWaitFor(predicate, ms)) {
        std::fprintf(stderr, "bench_wayland: no %s within %d ms\n", what, ms);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    ZeroneApplication app(argc, argv);
    const long mb = argc > 1 ? std::atol(argv[1]) : 50;
    const long bytes = mb * 1'000'000;
    QTemporaryDir dir;
    Outside outside;
    if (!dir.isValid() || !outside.start(dir.path()))
        return 1;
    const QString text = dir.filePath("text"), digits = dir.filePath("digits"), read = dir.filePath("read");
    outside.run(
        QString("tr -dc 'A-Za-z0-9 .,' < /dev/urandom | head -c %1 > %2; basenc --base2msbf -w0 %2 > %3")
            .arg(bytes)
            .arg(text, digits));
    // wl-copy in the foreground owns the clipboard with the file's text, as a job of ours, until the next.
    Outside::Job owner;
    const auto copy = [&](const QString &file) {
        outside.stop(owner);
        owner = outside.startInBackground(
            QString("exec wl-copy -f -t 'text/plain;charset=utf-8' < %1").arg(file));
        mustWait([&] { return outside.run("wl-paste -l").trimmed() == "text/plain;charset=utf-8"; }, 10000,
                 "wl-copy");
    };
    const auto timed = [&](const QString &command) {
        QElapsedTimer t;
        t.start();
        outside.run(command, 120000);
        return seconds(t);
    };

    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w) || !QTest::qWaitFor([&] { return w.isActiveWindow(); }))
        return 1;
    const long rest = statusKb("VmRSS:");
    StallWatch watch;
    const auto ours = [&] {
        QByteArray types = outside.run("wl-paste -l");
        return types.contains("application/x-zerone-bytes");
    };

    // Paste, paired with the reference each time (wl-copy holding the text, wl-paste reading it): from the
    // keys until the bytes are in the area.
    std::vector<double> pastes, refPastes;
    qint64 pasteStall = 0;
    for (int k = 0; k < Runs; ++k) {
        copy(text);
        refPastes.push_back(timed("wl-paste -n > /dev/null"));
        w.inputArea()->clear();
        w.inputArea()->setFocus();
        QElapsedTimer base;
        base.start();
        press("Shift_L"); // what typing a key costs by itself, taken off
        const double keyCost = seconds(base);
        QElapsedTimer t;
        t.start();
        watch.longest = 0;
        press("ctrl+v");
        watch.since.restart(); // wtype held this thread, not the window's work
        mustWait([&] { return w.inputArea()->isPasting(); }, 5000, "paste");
        mustWait([&] { return !w.inputArea()->isPasting(); }, 120000, "end of the paste");
        pasteStall = std::max(pasteStall, watch.longest);
        mustWait([&] { return w.inputArea()->byteCount() >= std::size_t(bytes); }, 120000, "pasted text");
        pastes.push_back(std::max(0.0, seconds(t) - keyCost));
    }

    // Convert, then Copy with the keys while a history tool reads every copy.
    QTest::mouseClick(w.convertButton(), Qt::LeftButton);
    const Outside::Job history = outside.startInBackground("wl-paste -n --watch wc -c");
    QTest::qWait(300);
    w.outputArea()->setFocus();
    press("ctrl+a");
    press("ctrl+c");
    watch.since.restart();
    watch.longest = 0;
    mustWait(
        [&] {
            QFile f(history.output);
            return f.open(QIODevice::ReadOnly) &&
                   f.readAll().contains(QByteArray::number(qlonglong(bytes * 8)));
        },
        120000, "read by the history tool");
    outside.stop(history);
    const qint64 historyStall = watch.longest;
    outside.run(QString("wl-paste -n -t text/plain > %1").arg(read));
    const bool same = outside.run(QString("cmp -s %1 %2 && echo same").arg(read, digits)).startsWith("same");

    // Another program reading the digits, paired with wl-copy -> wl-paste of the same digits.
    std::vector<double> reads, refReads;
    qint64 readStall = 0;
    for (int k = 0; k < Runs; ++k) {
        copy(digits);
        refReads.push_back(timed("wl-paste -n > /dev/null"));
        press("ctrl+c");
        mustWait(ours, 10000, "copy");
        watch.since.restart();
        watch.longest = 0;
        reads.push_back(timed("wl-paste -n -t text/plain > /dev/null"));
        readStall = std::max(readStall, watch.longest);
    }
    const double paste = median(pastes), refPaste = median(refPastes);
    const double readDigits = median(reads), refRead = median(refReads);
    const long peak = statusKb("VmHWM:");
    outside.stopAll();

    std::printf(
        "wayland %ld MB: paste %.2f s (%.2f× wl-copy->wl-paste %.2f s), read of the %ld MB of digits %.2f s "
        "(%.2f× wl-copy->wl-paste %.2f s)%s, longest "
        "stall of the window: %lld ms while pasting, %lld ms while a history tool read a copy, %lld ms "
        "while another program read the digits; peak %.1f B/B (%.1f B/B above the window at rest)\n",
        mb, paste, paste / refPaste, refPaste, mb * 8, readDigits, readDigits / refRead, refRead,
        same ? "" : " (NOT THE DIGITS)", qlonglong(pasteStall), qlonglong(historyStall), qlonglong(readStall),
        double(peak) * 1024 / double(bytes), double(peak - rest) * 1024 / double(bytes));
    return same ? 0 : 1;
}
