// Language files in the window offscreen, from the file on disk until the window has painted: one that
// replaces each of the 100,000 lines of the input area, and one of 1,000,000 keys of which one applies.
// Medians of three.

#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ZeroneApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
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
    return 0;
}
