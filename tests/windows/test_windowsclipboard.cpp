// The Windows clipboard route as another Windows program meets it, under Wine: what it reads of the Unicode
// text the program offers (rendered when asked), and what the areas get of the Unicode text another program
// put there: the characters of the code page, line breaks as Windows writes them, UTF-16 pairs.
#include "CodePage.h"
#include "LineBreakCases.h"
#include "WindowsClipboard.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <windows.h>

namespace {

using namespace std::chrono_literals;

// Opens the clipboard for `window`, waiting while another program (Wine's bridge to X11) has it open.
bool openClipboard(HWND window)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!OpenClipboard(window))
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    return true;
}

// What another program reads as the clipboard's Unicode text; "(none)" when it holds none.
std::u16string unicodeText()
{
    if (!openClipboard(nullptr))
        return u"(not opened)";
    std::u16string text = u"(none)";
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *units = static_cast<const wchar_t *>(GlobalLock(block))) {
            text.clear();
            for (const wchar_t *u = units; *u; ++u)
                text += char16_t(*u);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

// Another program's window, which puts `text` on the clipboard as Unicode text.
class OtherProgram
{
public:
    OtherProgram()
        : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
    }
    ~OtherProgram() { DestroyWindow(m_window); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    bool put(const std::u16string &text)
    {
        if (!m_window || !openClipboard(m_window))
            return false;
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        auto *out = static_cast<wchar_t *>(GlobalLock(block));
        for (const char16_t unit : text)
            *out++ = wchar_t(unit);
        *out = L'\0';
        GlobalUnlock(block);
        const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
        return set;
    }

private:
    HWND m_window;
};

// The areas' bytes that a paste of the clipboard brings, read as a paste reads, in the background; a read
// that does not end within a minute, or ends otherwise, gives "(read failed)".
std::string pasted()
{
    const std::unique_ptr<BackgroundRead> read =
        WindowsClipboard::route()->startReading(ClipboardRoute::Which::Clipboard);
    if (!read)
        return "(no read)";
    const auto deadline = std::chrono::steady_clock::now() + 1min;
    while (read->state() == BackgroundRead::State::Going && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms); // waits for the read's end, looking every 10 ms
    return read->state() == BackgroundRead::State::Done ? read->take() : "(read failed)";
}

std::shared_ptr<const ByteSource> stored(std::string bytes)
{
    return std::make_shared<StoredBytes>(std::make_shared<const std::string>(std::move(bytes)));
}

// ASCII as UTF-16, each "\n" as Windows ends a line.
std::u16string windowsText(std::string_view platformText)
{
    std::u16string out;
    for (const char c : platformText) {
        if (c == '\n')
            out += u'\r';
        out += char16_t(c);
    }
    return out;
}

class WindowsClipboardTest : public testing::Test
{
protected:
    void SetUp() override { CodePage::select(CodePage::Set::Windows1252); }
    void TearDown() override { CodePage::select(CodePage::Set::Windows1252); }
    const std::unique_ptr<ClipboardRoute> route = WindowsClipboard::route();
};

// Out: each line break of the platform's text is CR LF in Windows' text, whatever bytes it came from.
TEST_F(WindowsClipboardTest, LineBreaksOut)
{
    for (const LineBreakCase &c : LineBreaksOut) {
        const std::string bytes(c.from);
        ASSERT_TRUE(route->own(ClipboardRoute::Which::Clipboard, stored(bytes), 0, bytes.size())) << c.what;
        EXPECT_EQ(unicodeText(), windowsText(c.to)) << c.what;
    }
}

// In: Windows' CR LF and a lone LF are one line break (CR LF) in the areas, a lone CR stays.
TEST_F(WindowsClipboardTest, LineBreaksIn)
{
    OtherProgram other;
    for (const LineBreakCase &c : LineBreaksIn) {
        ASSERT_TRUE(other.put(std::u16string(c.from.begin(), c.from.end()))) << c.what;
        EXPECT_TRUE(route->hasText(ClipboardRoute::Which::Clipboard)) << c.what;
        EXPECT_EQ(pasted(), c.to) << c.what;
    }
}

// Each byte is the character its code page gives it, out and back in, of the part of the source offered.
TEST_F(WindowsClipboardTest, CharactersOfTheCodePage)
{
    const std::string bytes = "[caf\xE9 \x80 \x9F]";
    ASSERT_TRUE(route->own(ClipboardRoute::Which::Clipboard, stored(bytes), 1, bytes.size() - 1));
    EXPECT_EQ(unicodeText(), u"caf\u00E9 \u20AC \u0178");
    OtherProgram other;
    ASSERT_TRUE(other.put(u"caf\u00E9 \u20AC \u0178"));
    EXPECT_EQ(pasted(), "caf\xE9 \x80 \x9F");

    CodePage::select(CodePage::Set::Windows1251);
    ASSERT_TRUE(route->own(ClipboardRoute::Which::Clipboard, stored("\xC0\xFF"), 0, 2));
    EXPECT_EQ(unicodeText(), u"\u0410\u044F");
    ASSERT_TRUE(other.put(u"\u0410\u044F \u00E9"));
    EXPECT_EQ(pasted(), "\xC0\xFF ?");
}

// A UTF-16 pair is one character (one "?" where the code page lacks it); a surrogate without its pair is a
// character of its own that no code page has, and what follows it comes as it is.
TEST_F(WindowsClipboardTest, Utf16PairsIn)
{
    OtherProgram other;
    ASSERT_TRUE(other.put(u"a\xD83D\xDE00"
                          u"b \xD800"
                          u"c \xDC00\xD800"));
    EXPECT_EQ(pasted(), "a?b ?c ??");
}

// Between two areas the bytes go as they are: every byte, and line breaks as they were.
TEST_F(WindowsClipboardTest, OwnBytesAsTheyAre)
{
    const std::string bytes("\0\xFF\r\n\n\r x", 8);
    ASSERT_TRUE(route->own(ClipboardRoute::Which::Clipboard, stored(bytes), 0, bytes.size()));
    EXPECT_EQ(pasted(), bytes);
    EXPECT_FALSE(route->own(ClipboardRoute::Which::Primary, stored(bytes), 0, bytes.size()));
    EXPECT_EQ(route->startReading(ClipboardRoute::Which::Primary), nullptr);
}

} // namespace
