// The window offscreen: 1,000,000 bytes of text encoded, and 8,000,000 digits decoded, each from the click
// on Convert until the output area has painted. The first Convert into an empty output area, and the
// median of five more (each writing into the storage of the result before it). Then 50 MB of text. Last, a
// language file that replaces 10,000 lines of an output area holding 8,000,000 digits.

#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "MainWindow.h"
#include "ZeroneApplication.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Timing
{
    double first;
    double again;
};

Timing convertMs(MainWindow &w, std::string input, int kind)
{
    w.outputArea()->clear();
    std::vector<double> runs;
    for (int i = 0; i < 6; ++i) {
        w.inputArea()->setText(input);
        w.kindList()->setCurrentIndex(kind);
        QElapsedTimer t;
        t.start();
        w.convertButton()->click();
        w.outputArea()->viewport()->repaint();
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double first = runs.front();
    runs.erase(runs.begin());
    std::sort(runs.begin(), runs.end());
    return {first, runs[runs.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZeroneApplication app(argc, argv);
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> printable(32, 126);
    std::string text(1'000'000, ' ');
    for (char &c : text)
        c = char(printable(rng));
    const Timing encode = convertMs(w, text, 0);
    std::string digits(8'000'000, '0');
    for (char &c : digits)
        c = rng() & 1 ? '1' : '0';
    const Timing decode = convertMs(w, digits, 1);
    std::printf(
        "convert 1 MB text: first %.1f ms, again %.1f ms; decode 8 MB digits: first %.1f ms, again %.1f ms\n",
        encode.first, encode.again, decode.first, decode.again);
    text.resize(50'000'000, 'x');
    const Timing large = convertMs(w, text, 0);
    std::printf("convert 50 MB text: first %.0f ms, again %.0f ms\n", large.first, large.again);

    std::string file = "[frmMain]\r\n";
    for (int i = 0; i < 10'000; ++i)
        file += "frmMain.memOutput.lines[" + std::to_string(i * 7) +
                "]=" + std::string(std::size_t(i % 40), 'L') + "\r\n";
    const LanguageFile language(file);
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        w.outputArea()->setText(digits);
        QElapsedTimer t;
        t.start();
        applyLanguage({&w}, language);
        w.outputArea()->viewport()->repaint();
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    const bool applied = w.outputArea()->byteCount() != digits.size();
    std::printf("language file with 10,000 output lines on 8M digits: %.0f ms%s\n", runs[1],
                applied ? "" : " (NOT APPLIED)");
    return 0;
}
