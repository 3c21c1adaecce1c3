// The text area with one long wrapped line of digits, offscreen at the output area's size: time to set, to
// first paint, one typed character with its repaint, select-all plus copy, Ctrl+End with its paint, and the
// memory it holds; then the same for QPlainTextEdit up to 800,000 digits.

#include "ByteMemo.h"
#include "CodePage.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long rssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

struct Figures
{
    double set, paint, key, keyMax, copy, end, bytesPerByte;
};

template <typename Widget, typename Setter, typename Viewport>
Figures measure(Widget &w, std::size_t digits, Setter setText, Viewport viewport)
{
    Figures f{};
    const long before = rssKb();
    std::string bytes(digits, '1');
    for (std::size_t i = 0; i < digits; i += 7)
        bytes[i] = '0';
    f.set = ms([&] { setText(std::move(bytes)); });
    f.paint = ms([&] { viewport()->repaint(); });
    f.bytesPerByte = double(rssKb() - before) * 1024.0 / double(digits);
    std::vector<double> keys;
    QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i)
        keys.push_back(ms([&] {
            QTest::keyClick(&w, Qt::Key_0);
            viewport()->repaint();
        }));
    f.key = median(keys);
    f.keyMax = *std::max_element(keys.begin(), keys.end());
    f.copy = ms([&] {
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
        (void)QGuiApplication::clipboard()->text().size(); // a paste elsewhere would convert it
    });
    QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
    viewport()->repaint();
    f.end = ms([&] {
        QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier);
        viewport()->repaint();
    });
    return f;
}

void print(const char *what, std::size_t digits, const Figures &f)
{
    std::printf("%-14s %10zu digits: set %8.1f ms  paint %7.1f ms  key %6.2f ms (max %6.1f)  "
                "select+copy %8.1f ms  end %6.2f ms  memory %.2f B/B\n",
                what, digits, f.set, f.paint, f.key, f.keyMax, f.copy, f.end, f.bytesPerByte);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Figures at8m{}, memo800k{}, plain800k{};
    for (std::size_t digits : {80'000u, 800'000u, 8'000'000u, 80'000'000u}) {
        ByteMemo memo;
        memo.setWordWrap(true);
        memo.resize(235, 191);
        memo.show();
        if (!QTest::qWaitForWindowExposed(&memo))
            return 1;
        const Figures f = measure(
            memo, digits, [&](std::string b) { memo.setText(std::move(b)); },
            [&] { return memo.viewport(); });
        print("ByteMemo", digits, f);
        if (digits == 8'000'000u)
            at8m = f;
        if (digits == 800'000u)
            memo800k = f;
    }
    for (std::size_t digits : {80'000u, 800'000u}) {
        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit.setWordWrapMode(QTextOption::WrapAnywhere);
        edit.resize(235, 191);
        edit.show();
        if (!QTest::qWaitForWindowExposed(&edit))
            return 1;
        const Figures f = measure(
            edit, digits,
            [&](std::string b) { edit.setPlainText(QString::fromLatin1(b.data(), qsizetype(b.size()))); },
            [&] { return edit.viewport(); });
        print("QPlainTextEdit", digits, f);
        if (digits == 800'000u)
            plain800k = f;
    }
    // Pasting 1 MB of Cyrillic under Windows-1251 against 1 MB of ASCII: every character is looked up.
    double pasteAscii = 0, pasteCyrillic = 0;
    CodePage::select(CodePage::Set::Windows1251);
    for (const auto &[text, figure] : {std::pair{QString(1 << 20, QLatin1Char('a')), &pasteAscii},
                                       std::pair{QString(1 << 20, QChar(0x0416)), &pasteCyrillic}}) {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            ByteMemo memo;
            QGuiApplication::clipboard()->setText(text);
            runs.push_back(ms([&] { memo.paste(); }));
        }
        *figure = median(runs);
    }
    std::printf("paste 1 MB: ASCII %.1f ms, Cyrillic under Windows-1251 %.1f ms\n", pasteAscii,
                pasteCyrillic);

    const double ours = memo800k.set + memo800k.paint + memo800k.key + memo800k.end;
    const double theirs = plain800k.set + plain800k.paint + plain800k.key + plain800k.end;
    std::printf("8M digits: set+paint %.0f ms, keystroke %.1f ms, end %.1f ms; %.0f× faster than "
                "QPlainTextEdit at 800K\n",
                at8m.set + at8m.paint, at8m.key, at8m.end, theirs / ours);
    return 0;
}
