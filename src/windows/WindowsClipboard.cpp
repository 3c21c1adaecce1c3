#include "WindowsClipboard.h"

#include "CodePage.h"
#include "LineBreak.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <windows.h>

namespace {

// Windows hands another program's text over whole, once the owner has rendered all of it: there is no
// first byte to wait for, so a read gives the owner time to render the largest text a program may hold
// (the user stops it sooner with Escape).
constexpr std::chrono::milliseconds SilenceLimit = std::chrono::minutes(1);

// What the program offers: bytes [from, to) of a source that any thread may read.
struct Offer
{
    std::shared_ptr<const ByteSource> source;
    std::size_t from = 0, to = 0;
};

// The offer while the program owns the clipboard. The clipboard window's messages come on the window's
// thread; a background read takes a copy under the mutex.
std::mutex offerMutex;
std::shared_ptr<const Offer> currentOffer;
std::atomic<HWND> clipboardWindow{nullptr};

std::shared_ptr<const Offer> offer()
{
    std::lock_guard lock(offerMutex);
    return currentOffer;
}

void setOffer(std::shared_ptr<const Offer> next)
{
    std::lock_guard lock(offerMutex);
    currentOffer = std::move(next);
}

UINT bytesFormat()
{
    static const UINT format = RegisterClipboardFormatA(ZeroneBytesType);
    return format;
}

constexpr std::size_t Chunk = std::size_t(1) << 16;

// Calls `take(data, n)` with the bytes of `offer`, a chunk at a time.
template <class Take> void readOffer(const Offer &offer, Take take)
{
    std::string chunk;
    for (std::size_t pos = offer.from; pos < offer.to; pos += Chunk) {
        const std::size_t n = std::min(Chunk, offer.to - pos);
        chunk.resize(n);
        offer.source->read(pos, n, chunk.data());
        take(chunk.data(), n);
    }
}

// The offer as Unicode text in a block for the clipboard: each byte its character, a lone LF as CR LF (the
// way Windows writes a line break), and the closing NUL. Null when there is no memory for it.
HGLOBAL unicodeText(const Offer &offer)
{
    std::size_t units = offer.to - offer.from;
    if (!offer.source->plain()) { // plain bytes hold no LF
        char previous = '\0';
        readOffer(offer, [&](const char *data, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                if (data[i] == '\n' && previous != '\r')
                    ++units;
                previous = data[i];
            }
        });
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(wchar_t));
    if (!block)
        return nullptr;
    auto *out = static_cast<wchar_t *>(GlobalLock(block));
    char previous = '\0';
    readOffer(offer, [&](const char *data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (data[i] == '\n' && previous != '\r')
                *out++ = L'\r';
            *out++ = wchar_t(CodePage::toChar(static_cast<std::uint8_t>(data[i])));
            previous = data[i];
        }
    });
    *out = L'\0';
    GlobalUnlock(block);
    return block;
}

// The offer as the program's own bytes: their count, then the bytes (a block may be larger than asked for).
HGLOBAL ownBytes(const Offer &offer)
{
    const std::uint64_t size = offer.to - offer.from;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof size + size);
    if (!block)
        return nullptr;
    auto *out = static_cast<char *>(GlobalLock(block));
    std::memcpy(out, &size, sizeof size);
    out += sizeof size;
    readOffer(offer, [&](const char *data, std::size_t n) {
        std::memcpy(out, data, n);
        out += n;
    });
    GlobalUnlock(block);
    return block;
}

void render(UINT format)
{
    const std::shared_ptr<const Offer> what = offer();
    if (!what)
        return;
    HGLOBAL block = format == CF_UNICODETEXT  ? unicodeText(*what)
                    : format == bytesFormat() ? ownBytes(*what)
                                              : nullptr;
    if (block && !SetClipboardData(format, block))
        GlobalFree(block);
}

LRESULT CALLBACK clipboardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RENDERFORMAT: // another program (or Windows, for a format made from ours) asks for it
        render(UINT(wParam));
        return 0;
    case WM_RENDERALLFORMATS: // the program ends: the text stays on the clipboard, the bytes go with us
        if (OpenClipboard(window)) {
            if (GetClipboardOwner() == window)
                render(CF_UNICODETEXT);
            CloseClipboard();
        }
        return 0;
    case WM_DESTROYCLIPBOARD: // another owner took over
        setOffer(nullptr);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A window that only receives the clipboard's messages, on the window's thread; destroyed at exit, when it
// is asked to render the text for good.
HWND ownerWindow()
{
    if (HWND window = clipboardWindow.load())
        return window;
    WNDCLASSW type{};
    type.lpfnWndProc = clipboardProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"ZeroneClipboardOwner";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
    clipboardWindow.store(window);
    if (window)
        std::atexit([] {
            if (HWND w = clipboardWindow.exchange(nullptr))
                DestroyWindow(w);
        });
    return window;
}

// Opens the clipboard for `window` (null: this thread), trying every 10 ms for up to `attempts` times while
// another program has it open (Wine's bridge to X11 holds it while it takes in another program's text).
bool openClipboard(HWND window, int attempts = 100, const std::atomic<bool> *stop = nullptr)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (OpenClipboard(window))
            return true;
        if (stop && stop->load())
            return false;
        Sleep(10);
    }
    return false;
}

enum class Outcome { Text, NoText, Busy };

// The clipboard's text as bytes, read on the calling thread (which waits while its owner renders it),
// trying `attempts` times to open the clipboard, or until `stop` says so.
Outcome readClipboard(std::string &out, int attempts = 100, const std::atomic<bool> *stop = nullptr)
{
    if (const std::shared_ptr<const Offer> ours = offer();
        ours && GetClipboardOwner() == clipboardWindow.load()) {
        out.resize(ours->to - ours->from);
        ours->source->read(ours->from, out.size(), out.data());
        return Outcome::Text;
    }
    if (!openClipboard(nullptr, attempts, stop))
        return Outcome::Busy;
    Outcome outcome = Outcome::NoText;
    if (HANDLE block =
            IsClipboardFormatAvailable(bytesFormat()) ? GetClipboardData(bytesFormat()) : nullptr) {
        const auto *data = static_cast<const char *>(GlobalLock(block));
        std::uint64_t size = 0;
        if (data && GlobalSize(block) >= sizeof size) {
            std::memcpy(&size, data, sizeof size);
            if (size <= GlobalSize(block) - sizeof size) {
                out.assign(data + sizeof size, std::size_t(size));
                outcome = Outcome::Text;
            }
        }
        GlobalUnlock(block);
    }
    HANDLE unicode = outcome == Outcome::NoText ? GetClipboardData(CF_UNICODETEXT) : nullptr;
    if (HANDLE block = unicode) {
        const auto *text = static_cast<const wchar_t *>(GlobalLock(block));
        if (text) {
            const std::size_t limit = GlobalSize(block) / sizeof(wchar_t);
            const auto n = std::size_t(std::find(text, text + limit, L'\0') - text);
            out.clear();
            out.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                char32_t c = char32_t(text[i]);
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                    c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
                if (c == U'\n')
                    out += LineBreak::forLineFeedAt(text, i);
                else
                    CodePage::appendBytes(c, out);
            }
            outcome = Outcome::Text;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return outcome;
}

} // namespace

namespace WindowsClipboard {

bool own(std::shared_ptr<const ByteSource> bytes, std::size_t from, std::size_t to)
{
    HWND window = ownerWindow();
    if (!window || !openClipboard(window))
        return false;
    EmptyClipboard(); // the owner before, us included, lets go of what it offered
    setOffer(std::make_shared<const Offer>(Offer{std::move(bytes), from, to}));
    SetClipboardData(CF_UNICODETEXT, nullptr); // made when asked for
    SetClipboardData(bytesFormat(), nullptr);
    CloseClipboard();
    return true;
}

bool hasText()
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(bytesFormat());
}

std::optional<std::string> read()
{
    std::string bytes;
    if (readClipboard(bytes) != Outcome::Text)
        return std::nullopt;
    return bytes;
}

std::unique_ptr<BackgroundRead> startReading()
{
    // The clipboard is read by a thread of its own that waits while the owner renders its text, which
    // Windows hands over whole: there is no piece to show progress by. So the read gives up only after the
    // silence limit; that thread ends by itself later, its answer dropped.
    struct Answer
    {
        std::atomic<bool> stop{false}; // the read gave up
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        Outcome outcome = Outcome::NoText;
        std::string bytes;
    };
    auto answer = std::make_shared<Answer>();
    std::thread([answer] {
        std::string bytes;
        const Outcome outcome = readClipboard(bytes, 6000, &answer->stop);
        std::lock_guard lock(answer->mutex);
        answer->outcome = outcome;
        answer->bytes = std::move(bytes);
        answer->done = true;
        answer->ready.notify_all();
    }).detach();
    return std::make_unique<BackgroundRead>([answer](BackgroundRead::Progress &progress, std::string &out) {
        const auto deadline = std::chrono::steady_clock::now() + SilenceLimit;
        std::unique_lock lock(answer->mutex);
        while (!answer->done) {
            if (progress.stopped() || std::chrono::steady_clock::now() >= deadline) {
                answer->stop = true; // the thread that reads stops trying to open the clipboard
                return progress.stopped() ? BackgroundRead::State::Stopped : BackgroundRead::State::TimedOut;
            }
            answer->ready.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (answer->outcome == Outcome::Busy)
            return BackgroundRead::State::TimedOut;
        if (answer->outcome == Outcome::NoText)
            return BackgroundRead::State::NoText;
        out = std::move(answer->bytes);
        if (!progress.received(out.size()))
            return BackgroundRead::State::TooLarge;
        return BackgroundRead::State::Done;
    });
}

namespace {

class Route final : public ClipboardRoute
{
public:
    bool own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to) override
    {
        return which == Which::Clipboard && WindowsClipboard::own(std::move(source), from, to);
    }
    std::unique_ptr<BackgroundRead> startReading(Which which) override
    {
        return which == Which::Clipboard ? WindowsClipboard::startReading() : nullptr;
    }
    bool hasText(Which which) override { return which == Which::Clipboard && WindowsClipboard::hasText(); }
    bool hasPrimary() const override { return false; }
    std::chrono::milliseconds silenceLimit() const override { return SilenceLimit; }
};

} // namespace

std::unique_ptr<ClipboardRoute> route()
{
    return std::make_unique<Route>();
}

} // namespace WindowsClipboard
