// Language files in the window offscreen, from the file on disk until the window has painted: one that
// replaces each of the 100,000 lines of the input area, and one of 1,000,000 keys of which one applies.
// Medians of three. Then a save of 800 MB of digits, and how long the window went without answering
// meanwhile. With --huge, files of gigabytes that apply almost nothing, and the memory reading them takes.

#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ZeroneApplication.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

bool writeFile(const QString &path, const std::string &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// Milliseconds from opening the file until the window has painted, the median of three; `before` sets the
// window up before each run, untimed.
struct Timing
{
    double read, apply;
};

// Reading and parsing the file as the window does (keeping what applies to it), then applying it until the
// window has painted: milliseconds, the medians of three; `before` sets the window up before each run.
Timing applyMs(MainWindow &w, const QString &path, const std::function<void()> &before)
{
    std::vector<double> reads, applies;
    for (int i = 0; i < 3; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        const auto file = readLanguageFile(path, keepFor({&w}));
        reads.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        applyLanguage({&w}, *file);
        w.repaint();
        applies.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(reads.begin(), reads.end());
    std::sort(applies.begin(), applies.end());
    return {reads[1], applies[1]};
}

// The process's resident memory now, and at its peak since the peak was last reset, in bytes.
std::size_t statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return std::size_t(
                       line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toULongLong()) *
                   1024;
    return 0;
}

// Huge files, each written and then read and applied as the window does: the time, and the memory above
// what the process held before, per byte of the file.
void huge(MainWindow &w, const QString &path)
{
    struct Huge
    {
        const char *what;
        std::string head, repeated, tail;
        std::size_t times;
    };
    const std::string mb(std::size_t(1) << 20, 'x');
    const std::string kv = [] {
        std::string s;
        for (int i = 0; i < (1 << 18); ++i)
            s += "k=v\n";
        return s;
    }();
    const std::string keys = [] {
        std::string s;
        for (int i = 0; i < 16384; ++i)
            s += "frmMain.Nobody" + std::to_string(i % 1000) + ".Caption=some text\r\n";
        return s;
    }();
    const Huge files[] = {
        {"2 GB of comments", "[frmMain]\r\n", std::string(1 << 20, ';') + "\r\n",
         "frmMain.Button1.Caption=Los\r\n", 2048},
        {"2 GB of keys that do not apply", "[frmMain]\r\n", keys, "frmMain.Button1.Caption=Los\r\n",
         std::size_t(2) * 1024 * 1024 * 1024 / keys.size()},
        {"a 500 MB hint line", "[frmMain]\r\nfrmMain.Button1.Caption=Los\r\nfrmMain.Button7.Hint=", mb,
         "\r\n", 500},
        {"a 500 MB section line", "[frmMain]\r\nfrmMain.Button1.Caption=Los\r\n[", mb, "]\r\nk=v\r\n", 500},
        {"256 MB of k=v lines", "[frmMain]\r\nfrmMain.Button1.Caption=Los\r\n", kv, "", 256},
    };
    for (const Huge &h : files) {
        std::size_t size = 0;
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return;
            f.write(h.head.data(), qint64(h.head.size()));
            for (std::size_t i = 0; i < h.times; ++i)
                f.write(h.repeated.data(), qint64(h.repeated.size()));
            f.write(h.tail.data(), qint64(h.tail.size()));
            size = std::size_t(f.size());
        }
        w.convertButton()->setText(QStringLiteral("Convert"));
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // the peak starts again from what is resident now
        clear.close();
        const std::size_t before = statusBytes("VmRSS:");
        QElapsedTimer t;
        t.start();
        if (const auto file = readLanguageFile(path, keepFor({&w})))
            applyLanguage({&w}, *file);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const std::size_t peak = statusBytes("VmHWM:");
        std::printf("%s (%.0f MB): %.1f s, %.2f bytes of memory per byte of file%s\n", h.what,
                    double(size) / 1e6, seconds, double(peak - std::min(peak, before)) / double(size),
                    w.convertButton()->text() == QLatin1String("Los") ? "" : " (NOT APPLIED)");
        QFile::remove(path);
    }
}

// Answers the save dialog with one path and records the box after the save.
class AnsweredDialogs final : public Dialogs
{
public:
    explicit AnsweredDialogs(QString path) : m_path(std::move(path)) { Dialogs::install(this); }
    ~AnsweredDialogs() override { Dialogs::install(nullptr); }
    void messageBox(QWidget *, const QString &text) override { boxes << text; }
    void errorBox(QWidget *, const QString &text) override { boxes << text; }
    std::optional<QString> saveFileName(QWidget *, const SaveDialogOptions &) override { return m_path; }
    QStringList boxes;

private:
    QString m_path;
};

// Save of the digits of `text`: the seconds until the box, and the longest the window went without
// answering a timer of 5 ms meanwhile.
void save(MainWindow &w, const QString &path, std::size_t textBytes)
{
    w.inputArea()->setText(std::string(textBytes, 'a'));
    w.kindList()->setCurrentIndex(0);
    w.convertButton()->click();
    AnsweredDialogs dialogs(path);
    QElapsedTimer sinceTick, t;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.elapsed());
        sinceTick.start();
    });
    ticks.start(5);
    t.start();
    sinceTick.start();
    w.saveButton()->click();
    while (dialogs.boxes.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    longest = std::max(longest, sinceTick.elapsed());
    std::printf("save of %.0f MB of digits: %.2f s, the window answered within %lld ms at worst (%s)\n",
                double(textBytes * 8) / 1e6, seconds, static_cast<long long>(longest),
                qPrintable(dialogs.boxes.value(0).section(QLatin1Char(' '), 0, 1)));
    QFile::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZeroneApplication app(argc, argv);
    QTemporaryDir folder;
    ProgramFolder::setOverride(folder.path());
    const QString path = folder.filePath(QStringLiteral("Bench.ini"));
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;

    constexpr std::size_t Lines = 100'000;
    std::string input, file = "[frmMain]\r\n";
    for (std::size_t i = 0; i < Lines; ++i) {
        input += "line " + std::to_string(i) + "\r\n";
        file += "frmMain.memInput.lines[" + std::to_string(i) + "]=Zeile " + std::to_string(i) + "\r\n";
    }
    if (!writeFile(path, file))
        return 1;
    const Timing lines = applyMs(w, path, [&] { w.inputArea()->setText(input); });
    const bool replaced = w.inputArea()->line(Lines - 1) == "Zeile " + std::to_string(Lines - 1);
    std::printf("language file replacing 100,000 input lines (%.1f MB): %.0f ms (read %.0f, apply %.0f)%s\n",
                double(file.size()) / 1e6, lines.read + lines.apply, lines.read, lines.apply,
                replaced ? "" : " (NOT APPLIED)");

    constexpr std::size_t Keys = 1'000'000;
    file = "[frmMain]\r\n";
    for (std::size_t i = 0; i < Keys - 1; ++i)
        file += "frmMain.Nobody" + std::to_string(i) + ".Caption=x\r\n";
    file += "frmMain.Button1.Caption=Los\r\n";
    if (!writeFile(path, file))
        return 1;
    const Timing keys = applyMs(w, path, [&] { w.convertButton()->setText(QStringLiteral("Convert")); });
    std::printf("language file of 1,000,000 keys, one applies (%.1f MB): %.0f ms (read %.0f, apply %.0f)%s\n",
                double(file.size()) / 1e6, keys.read + keys.apply, keys.read, keys.apply,
                w.convertButton()->text() == QLatin1String("Los") ? "" : " (NOT APPLIED)");
    save(w, folder.filePath(QStringLiteral("digits.txt")), 100'000'000);
    if (app.arguments().contains(QStringLiteral("--huge")))
        huge(w, path);
    return 0;
}
