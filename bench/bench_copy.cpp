// Copy pressed while another program reads a large copy of text beyond ASCII, in the real window on the
// platform it is started on (xcb in an X server, wayland under a compositor; bench/copy.sh starts both).
// The output area holds the text (an eighth of its lines with é and €); Copy text is pressed, then another
// program reads the clipboard as UTF-8 while Copy is pressed again every 100 ms. A question is put to the
// window every 50 ms from a thread of its own: how long the window takes to answer is its stall. The reader
// (clipboard_reader, or wl-paste into it) times the longest gap between two pieces. Each run is paired with
// a reference: the same reader with xclip (or wl-copy) holding the same text as UTF-8. Medians of the runs.
// Usage: bench_copy READER [MB]   (READER: the clipboard_reader program; 300 MB unless given)

#include "ByteMemo.h"
#include "MainWindow.h"
#include "OutsidePrograms.h"
#include "ZeroneApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Asks the window a question every 50 ms from a thread of its own; the longest wait for an answer since the
// last restart() is the window's longest stall.
class StallMeter
{
public:
    explicit StallMeter(QObject *window)
        : m_thread([this, window](std::stop_token stop) { ask(stop, window); })
    {
    }
    void restart() { m_longestUs = 0; }
    double longestMs() const { return double(m_longestUs.load()) / 1000; }

private:
    void ask(const std::stop_token &stop, QObject *window)
    {
        while (!stop.stop_requested()) {
            const auto asked = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(window, [this, asked] {
                const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - asked)
                                        .count();
                m_longestUs = std::max<long long>(m_longestUs.load(), waited);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::atomic<long long> m_longestUs{0};
    std::jthread m_thread;
};

struct Read
{
    unsigned long long bytes = 0;
    double gapMs = -1, seconds = -1;
};
Read parse(const QByteArray &line)
{
    Read r;
    std::sscanf(line.constData(), "bytes %llu gap %lf took %lf", &r.bytes, &r.gapMs, &r.seconds);
    return r;
}

template <class Predicate> void mustWait(Predicate predicate, int ms, const char *what)
{
    if (!QTest::qWaitFor(predicate, ms)) {
        std::fprintf(stderr, "bench_copy: no %s within %d ms\n", what, ms);
        std::exit(1);
    }
}

constexpr int Runs = 3;

} // namespace

int main(int argc, char **argv)
{
    ZeroneApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString reader = QString::fromLocal8Bit(argv[1]);
    const long mb = argc > 2 ? std::atol(argv[2]) : 300;
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    QTemporaryDir dir;
    Outside outside;
    if (!dir.isValid() || !outside.start(dir.path()))
        return 1;

    // The text in the areas' bytes (Windows-1252: é is E9, € is 80) and as UTF-8, a line break as LF.
    std::string bytes, utf8;
    const std::size_t size = std::size_t(mb) * 1'000'000;
    bytes.reserve(size);
    utf8.reserve(size + size / 8);
    for (std::size_t k = 0; bytes.size() < size; ++k) {
        bytes += k % 7 == 0 ? "caf\xE9 \x80\r\n" : "plain words ";
        utf8 += k % 7 == 0 ? "caf\xC3\xA9 \xE2\x82\xAC\n" : "plain words ";
    }
    const QString utf8File = dir.filePath("utf8");
    {
        QFile f(utf8File);
        if (!f.open(QIODevice::WriteOnly) || f.write(utf8.data(), qint64(utf8.size())) != qint64(utf8.size()))
            return 1;
    }
    const unsigned long long utf8Size = utf8.size();
    utf8 = {};

    MainWindow w;
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowExposed(&w) || !QTest::qWaitFor([&] { return w.isActiveWindow(); }))
        return 1;
    w.outputArea()->setText(std::move(bytes));
    const QString types = wayland ? "wl-paste -l" : "xclip -selection clipboard -o -t TARGETS";
    const QString read = wayland ? QString("wl-paste -n -t 'text/plain;charset=utf-8' | %1 stdin").arg(reader)
                                 : QString("%1 x11").arg(reader);
    const QString hold = wayland ? QString("exec wl-copy -f -t 'text/plain;charset=utf-8' < %1").arg(utf8File)
                                 : QString("exec xclip -quiet -selection clipboard -i %1").arg(utf8File);
    const auto holds = [&](const char *type) { return outside.run(types).contains(type); };

    StallMeter meter(&w);
    QTimer presses;
    QObject::connect(&presses, &QTimer::timeout, [&] { w.copyButton()->click(); });
    std::vector<double> stalls, gaps, refGaps, seconds, refSeconds;
    bool whole = true;
    for (int k = 0; k < Runs; ++k) {
        w.copyButton()->click();
        mustWait([&] { return holds("application/x-zerone-bytes"); }, 10000, "copy");
        meter.restart();
        presses.start(100);
        const Read ours = parse(outside.run(read, 600000));
        presses.stop();
        stalls.push_back(meter.longestMs());
        gaps.push_back(ours.gapMs);
        seconds.push_back(ours.seconds);
        whole = whole && ours.bytes == utf8Size;

        const Outside::Job holder = outside.startInBackground(hold);
        mustWait(
            [&] {
                return !holds("application/x-zerone-bytes") && holds("UTF8_STRING") | holds("text/plain");
            },
            30000, "reference owner");
        const Read ref = parse(outside.run(read, 600000));
        outside.stop(holder);
        refGaps.push_back(ref.gapMs);
        refSeconds.push_back(ref.seconds);
        whole = whole && ref.bytes == utf8Size;
    }
    std::printf(
        "copy pressed every 100 ms while another program reads %ld MB of text beyond ASCII (%s, %.0f MB "
        "as UTF-8), medians of %d: the window's longest stall %.0f ms (worst run %.0f ms); the reader's "
        "longest gap between pieces %.0f ms, all read in %.2f s (%s holding the same text: %.0f ms, "
        "%.2f s)%s\n",
        mb, wayland ? "Wayland, wl-paste" : "X11", double(utf8Size) / 1e6, Runs, median(stalls),
        *std::max_element(stalls.begin(), stalls.end()), median(gaps), median(seconds),
        wayland ? "wl-copy" : "xclip", median(refGaps), median(refSeconds),
        whole ? "" : " (NOT EVERY BYTE READ)");
    outside.stopAll();
    return whole ? 0 : 1;
}
