// The text area with one long wrapped line of digits, offscreen at the output area's size: time to set, to
// first paint, one typed character with its repaint, select-all plus copy, Ctrl+End with its paint, and the
// memory it holds; then the same for QPlainTextEdit up to 800,000 digits.
//
// Then every action a user takes, each timed with its repaint, at positions spread over the text: the median
// and the worst of each, in one line of digits that Convert made (not stored) and in lines of 80 digits (made
// as they are read, so that 800 million need no memory of the benchmark's own), from 800 thousand to 800
// million digits (about 0.6 GB of memory then, the rows' records and the digits' 100 MB of text). The last
// lines name the worst action at 80 and 800 million digits and how it grew. With "actions", only those.
//
// Then the same actions in rows that the text engine lays out (Arabic and Thai), with "shaped" only those.

#include "ByteMemo.h"
#include "ByteText.h"
#include "CodePage.h"
#include "EncodedDigits.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <cstdint>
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

// Shows `memo` wrapping, at the output area's size; false when it never came on screen.
bool showAsOutputArea(ByteMemo &memo)
{
    memo.setWordWrap(true);
    memo.resize(235, 191);
    memo.show();
    return QTest::qWaitForWindowExposed(&memo);
}

struct Action
{
    const char *name;
    Qt::Key key; // Qt::Key_unknown: a click at the caret's cell
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const Action actions[] = {
    {"keystroke", Qt::Key_0},
    {"Backspace", Qt::Key_Backspace},
    {"Delete", Qt::Key_Delete},
    {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
    {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
    {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"click", Qt::Key_unknown},
};

// Lines of 80 digits, each ended by CR LF, made as they are read: the text area holds 800 million digits in
// lines as it holds 80 million, without the benchmark storing them first (an edit stores only its pieces).
class RepeatedLines final : public ByteSource
{
public:
    static constexpr std::size_t Line = 82;
    explicit RepeatedLines(std::size_t digits) : m_size((digits + 79) / 80 * Line) {}
    std::size_t size() const override { return m_size; }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t column = (pos + k) % Line;
            out[k] = column < 80 ? '1' : column == 80 ? '\r' : '\n';
        }
    }
    std::size_t find(std::size_t from, std::size_t to, ByteClass what) const override
    {
        to = std::min(to, m_size);
        if (from >= to || what == ByteClass::Space)
            return to;
        if (what != ByteClass::CarriageReturn)
            return ByteSource::find(from, to, what);
        const std::size_t cr = from - from % Line + 80 + (from % Line > 80 ? Line : 0);
        return std::min(cr, to);
    }
    std::size_t afterLast(std::size_t from, std::size_t to, ByteClass what) const override
    {
        to = std::min(to, m_size);
        if (from >= to || what == ByteClass::Space)
            return from;
        if (what != ByteClass::CarriageReturn)
            return ByteSource::afterLast(from, to, what);
        const std::size_t last = to - 1;
        const std::size_t cr = last % Line >= 80 ? last - last % Line + 80 : last - last % Line - 2;
        return last % Line < 80 && last < Line ? from : cr >= from ? cr + 1 : from;
    }

private:
    std::size_t m_size;
};

// `pattern` repeated to `size` bytes.
std::string repeated(const std::string &pattern, std::size_t size)
{
    std::string out;
    out.reserve(size);
    while (out.size() + pattern.size() <= size)
        out += pattern;
    out.append(pattern, 0, size - out.size());
    return out;
}

// `size` bytes of the words of `vocabulary` (separated by spaces) in an order that does not repeat, as
// prose has it: a wrapped line of exactly repeated words would break its rows in step forever.
std::string prose(const std::string &vocabulary, std::size_t size)
{
    std::vector<std::string> words;
    for (std::size_t from = 0; from < vocabulary.size();) {
        const std::size_t space = std::min(vocabulary.find(' ', from), vocabulary.size());
        if (space > from)
            words.push_back(vocabulary.substr(from, space - from) + ' ');
        from = space + 1;
    }
    std::string out;
    out.reserve(size + 64);
    std::uint32_t state = 12345;
    while (out.size() < size) {
        state = state * 1664525u + 1013904223u;
        out += words[(state >> 16) % words.size()];
    }
    out.resize(size);
    return out;
}

struct Worst
{
    double ms = 0;
    std::string what;
};

// Each action at `spots` positions from the start to the end of the text (the first, the middle and the
// last among them), caret put there first; prints the median and the worst of each and of select all +
// copy, and keeps the worst of all in `worst`.
void timeActions(ByteMemo &memo, const char *content, std::size_t spots, Worst &worst)
{
    std::printf("  %s:\n", content);
    // The clipboard may still hold the text of the content before; giving that memory back is not this
    // content's cost.
    QGuiApplication::clipboard()->clear();
    const auto act = [&](const Action &action) {
        if (action.key == Qt::Key_unknown) {
            const QRect cell = memo.cellRect(memo.caretPosition());
            QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else {
            QTest::keyClick(&memo, action.key, action.modifiers);
        }
        memo.viewport()->repaint();
    };
    for (const Action &action : actions) {
        std::vector<double> times;
        double most = 0;
        std::size_t mostAt = 0;
        for (std::size_t k = 0; k < spots; ++k) {
            const std::size_t at = k + 1 == spots ? memo.byteCount() : memo.byteCount() / (spots - 1) * k;
            memo.setCaretPosition(at);
            memo.viewport()->repaint();
            const double t = ms([&] { act(action); });
            times.push_back(t);
            if (t > most)
                most = t, mostAt = at;
        }
        std::printf("    %-17s median %7.2f ms  max %8.1f ms (at %zu)\n", action.name, median(times), most,
                    mostAt);
        if (most > worst.ms)
            worst = {most, std::string(action.name) + " at " + std::to_string(mostAt) + ", " + content};
    }
    std::vector<double> copies;
    for (int i = 0; i < 5; ++i)
        copies.push_back(ms([&] {
            QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
            memo.viewport()->repaint();
        }));
    const double copyMax = *std::max_element(copies.begin(), copies.end());
    std::printf("    %-17s median %7.2f ms  max %8.1f ms\n", "select all + copy", median(copies), copyMax);
    if (copyMax > worst.ms)
        worst = {copyMax, std::string("select all + copy, ") + content};
    std::fflush(stdout);
}

// The text area against QPlainTextEdit, and pasting; false when a window never came on screen.
bool againstPlainTextEdit()
{
    Figures at8m{}, memo800k{}, plain800k{};
    for (std::size_t digits : {80'000u, 800'000u, 8'000'000u, 80'000'000u}) {
        ByteMemo memo;
        if (!showAsOutputArea(memo))
            return false;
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
            return false;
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

    return true;
}

bool actionsAtEverySize()
{
    // Every action, spread over the text: 25 positions (the start, the middle and the end among them) × 10
    // actions for each content; the worst of each size, and how it grows when the text grows tenfold.
    constexpr std::size_t Spots = 25;
    Worst at80m, at800m;
    for (std::size_t digits : {800'000ul, 8'000'000ul, 80'000'000ul, 800'000'000ul}) {
        std::printf("actions at %zu digits (median and worst of %zu each, with the repaint):\n", digits,
                    Spots);
        Worst worst;
        {
            ByteMemo memo;
            if (!showAsOutputArea(memo))
                return false;
            memo.setFocus();
            std::string text(digits / 8, 'A'); // the digits of "AAA..."
            memo.setSource(
                std::make_shared<EncodedDigits>(std::make_shared<const std::string>(std::move(text))));
            timeActions(memo, "one line, as Convert leaves it", Spots, worst);
        }
        {
            ByteMemo memo;
            if (!showAsOutputArea(memo))
                return false;
            memo.setFocus();
            const long before = rssKb();
            const auto lines = std::make_shared<RepeatedLines>(digits);
            const double set = ms([&] { memo.setSource(lines); });
            std::printf("  lines of 80: laid out in %.0f ms, %.2f bytes of memory per byte of text\n", set,
                        double(rssKb() - before) * 1024.0 / double(lines->size()));
            timeActions(memo, "lines of 80", Spots, worst);
        }
        std::printf("  worst action at %zu digits: %.2f ms (%s)\n", digits, worst.ms, worst.what.c_str());
        if (digits == 80'000'000ul)
            at80m = worst;
        if (digits == 800'000'000ul)
            at800m = worst;
    }
    std::printf("worst action at 80M digits: %.2f ms (%s)\n", at80m.ms, at80m.what.c_str());
    std::printf("worst action at 800M digits: %.2f ms (%s)\n", at800m.ms, at800m.what.c_str());
    std::printf("worst action growth 80M -> 800M: %.1f×\n", at800m.ms / at80m.ms);
    return true;
}

// Rows that the text engine lays out: a screen of Arabic and of Thai text in lines of 80 at 80 and 800
// million bytes, and one line of 80 million bytes; the same actions at the same positions. Latin text of the
// same shape, drawn as cells, beside them.
bool shapedActions()
{
    constexpr std::size_t Spots = 25;
    struct Script
    {
        const char *name;
        CodePage::Set set;
        const char *words; // UTF-8, repeated to 80 characters a line
    };
    const Script scripts[] = {
        {"Arabic", CodePage::Set::Windows1256, "مرحبا بالعالم لا في من على كتاب المدينة "},
        {"Thai", CodePage::Set::Windows874, "สวัสดีครับ ที่นี่ ภาษา ไทย น้ำ ใจ คน "},
        // The same shape of text in Latin letters, drawn as cells: what the text engine adds.
        {"Latin", CodePage::Set::Windows1252, "marhaba bialaalam la fi min ala kitab almadina "},
    };
    for (const Script &script : scripts) {
        CodePage::select(script.set);
        const std::string words = ByteText::toBytes(QString::fromUtf8(script.words));
        std::string line = prose(words, 80);
        Worst at80m, at800m, longLine;
        for (std::size_t bytes : {80'000'000ul, 800'000'000ul}) {
            std::printf("%s, actions at %zu bytes (median and worst of %zu each, with the repaint):\n",
                        script.name, bytes, Spots);
            Worst worst;
            {
                ByteMemo memo;
                if (!showAsOutputArea(memo))
                    return false;
                memo.setFocus();
                std::string lines = repeated(line + "\r\n", bytes);
                const double set = ms([&] { memo.setText(std::move(lines)); });
                std::printf("  lines of 80: laid out in %.0f ms\n", set);
                timeActions(memo, "lines of 80", Spots, worst);
            }
            std::printf("  worst action at %zu bytes: %.2f ms (%s)\n", bytes, worst.ms, worst.what.c_str());
            (bytes == 80'000'000ul ? at80m : at800m) = worst;
            if (bytes == 80'000'000ul) {
                ByteMemo memo;
                if (!showAsOutputArea(memo))
                    return false;
                memo.setFocus();
                memo.setText(prose(words, bytes));
                timeActions(memo, "one line of 80M", Spots, longLine);
            }
        }
        std::printf("%s: worst action in lines of 80 at 80M: %.2f ms, at 800M: %.2f ms (growth 80M -> 800M: "
                    "%.1f×); in one line of 80M: %.2f ms\n",
                    script.name, at80m.ms, at800m.ms, at800m.ms / at80m.ms, longLine.ms);
    }
    CodePage::select(CodePage::Set::Windows1252);
    return true;
}

} // namespace

// With "actions", only the actions at every size; with "shaped", only the rows the text engine lays out.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string only = argc > 1 ? argv[1] : "";
    if (only == "shaped")
        return shapedActions() ? 0 : 1;
    return (only == "actions" || againstPlainTextEdit()) && actionsAtEverySize() && shapedActions() ? 0 : 1;
}
