#include "WindowsClipboard.h"

#include "ClipboardText.h"
#include "LineBreak.h"
#include "OutgoingText.h"
#include "Unicode.h"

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

// Hands `put` the UTF-16 code units of the offer as Windows' Unicode text: the text as every other platform
// has it (OutgoingText: each byte the character the code page gives it, each CR LF one "\n"), each "\n"
// then written as Windows ends a line.
template <class Put> void unicodeUnits(const Offer &offer, const Put &put)
{
    OutgoingText text(offer.source, offer.from, offer.to, OutgoingText::Form::Utf8);
    for (std::string_view piece = text.next(Chunk); !piece.empty(); piece = text.next(Chunk))
        for (std::size_t i = 0; i < piece.size();) {
            if (piece[i] == '\n') {
                for (const char unit : LineBreak::WindowsLineEnd)
                    put(char16_t(unit));
                ++i;
                continue;
            }
            const std::optional<char32_t> c = Unicode::decodeUtf8(piece, i);
            if (!c)
                ++i; // never: the text is well-formed UTF-8
            Unicode::appendUtf16(c.value_or(Unicode::Replacement), put);
        }
}

// The offer as Unicode text in a block for the clipboard, with the closing NUL. Null when there is no
// memory for it.
HGLOBAL unicodeText(const Offer &offer)
{
    std::size_t units = offer.to - offer.from; // plain bytes: one unit each, and no line break
    if (!offer.source->plain()) {
        units = 0;
        unicodeUnits(offer, [&](char16_t) { ++units; });
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(wchar_t));
    if (!block)
        return nullptr;
    auto *out = static_cast<wchar_t *>(GlobalLock(block));
    unicodeUnits(offer, [&](char16_t unit) { *out++ = wchar_t(unit); });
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
    OutgoingText bytes(offer.source, offer.from, offer.to, OutgoingText::Form::Bytes);
    for (std::string_view piece = bytes.next(Chunk); !piece.empty(); piece = bytes.next(Chunk)) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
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

// What the clipboard held: the areas' own bytes (ours, or another copy's), or another program's text as
// UTF-8, for the code page to make bytes of above (ClipboardText::fromEncoding).
struct Taken
{
    std::string text;
    ClipboardText::Encoding encoding = ClipboardText::Encoding::Utf8;
};

// The clipboard's text, read on the calling thread (which waits while its owner renders it), trying
// `attempts` times to open the clipboard, or until `stop` says so.
Outcome readClipboard(Taken &out, int attempts = 100, const std::atomic<bool> *stop = nullptr)
{
    if (const std::shared_ptr<const Offer> ours = offer();
        ours && GetClipboardOwner() == clipboardWindow.load()) {
        out.encoding = ClipboardText::Encoding::Bytes;
        out.text.resize(ours->to - ours->from);
        ours->source->read(ours->from, out.text.size(), out.text.data());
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
                out.encoding = ClipboardText::Encoding::Bytes;
                out.text.assign(data + sizeof size, std::size_t(size));
                outcome = Outcome::Text;
            }
        }
        GlobalUnlock(block);
    }
    HANDLE unicode = outcome == Outcome::NoText ? GetClipboardData(CF_UNICODETEXT) : nullptr;
    if (HANDLE block = unicode) {
        const auto *text = static_cast<const wchar_t *>(GlobalLock(block));
        if (text) {
            // Up to the closing NUL, within the block; a surrogate without its pair is U+FFFD.
            const std::size_t limit = GlobalSize(block) / sizeof(wchar_t);
            const auto n = std::size_t(std::find(text, text + limit, L'\0') - text);
            const auto unit = [&](std::size_t k) { return char32_t(text[k]); };
            out.encoding = ClipboardText::Encoding::Utf8;
            out.text.clear();
            out.text.reserve(n);
            for (std::size_t i = 0; i < n;)
                Unicode::appendUtf8(Unicode::decodeUtf16(unit, n, i).value_or(Unicode::Replacement),
                                    out.text);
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
    Taken taken;
    if (readClipboard(taken) != Outcome::Text)
        return std::nullopt;
    return ClipboardText::fromEncoding(std::move(taken.text), taken.encoding);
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
        Taken taken;
    };
    auto answer = std::make_shared<Answer>();
    std::thread([answer] {
        Taken taken;
        const Outcome outcome = readClipboard(taken, 6000, &answer->stop);
        std::lock_guard lock(answer->mutex);
        answer->outcome = outcome;
        answer->taken = std::move(taken);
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
        Taken taken = std::move(answer->taken);
        lock.unlock();
        out = ClipboardText::fromEncoding(std::move(taken.text), taken.encoding);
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
