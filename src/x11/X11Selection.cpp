// Reading the X11 selections, each read on a connection of its own; the program's owner is SelectionOwner.
#include "X11Selection.h"

#include "ClipboardText.h"
#include "LargeBuffer.h"
#include "SelectionOwner.h"
#include "XcbParts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace X11Selection {
namespace {

// A read gives the owner this long to answer, and then for each piece: an owner that answers at all does so
// within a fraction of a second, even one that makes its text first (GTK and Qt make hundreds of megabytes
// in less), so this much silence means it is stopped or hung, not slow.
constexpr std::chrono::milliseconds SilenceLimit = std::chrono::seconds(4);

// A connection of its own for one read, so the toolkit's event queue never sees the reply events.
class Reader
{
public:
    explicit Reader(const std::atomic<bool> *stop = nullptr)
        : m_c(xcb_connect(nullptr, nullptr)), m_stop(stop)
    {
    }
    ~Reader() { xcb_disconnect(m_c); }
    bool ok() const { return !xcb_connection_has_error(m_c); }
    xcb_connection_t *connection() const { return m_c; }
    bool stopped() const { return m_stop && m_stop->load(); }
    bool timedOut() const { return m_timedOut; }
    // How the read ended when it ended otherwise than by a stop, a silence or a lack of text.
    std::optional<BackgroundRead::State> ended() const { return m_ended; }
    void end(BackgroundRead::State why) { m_ended = why; }

    // From now on, a wait ends as soon as `owner` no longer owns `selection` (it went away, or another
    // program took over): the X server says so, not the owner.
    void watchOwner(xcb_atom_t selection, xcb_window_t owner)
    {
        m_selection = selection;
        m_owner = owner;
    }

    // The next event `wanted` accepts (others are dropped), or null when none came in time (then
    // timedOut()), the read was stopped, or the owner went away (then ended()); each is seen within 50 ms.
    template <class Wanted> Event waitFor(Wanted wanted, Clock::time_point deadline)
    {
        return waitForEvent(
            m_c, wanted, [](xcb_generic_event_t *) {}, [deadline] { return deadline; },
            [this] { return stopped() || ownerGone(); }, std::chrono::milliseconds(50), &m_timedOut);
    }

private:
    bool ownerGone()
    {
        if (m_owner == XCB_WINDOW_NONE || Clock::now() < m_nextLook)
            return m_ended.has_value();
        m_nextLook = Clock::now() + std::chrono::milliseconds(50);
        if (ownerOf(m_c, m_selection) != m_owner)
            m_ended = BackgroundRead::State::OwnerGone;
        return m_ended.has_value();
    }

    xcb_connection_t *m_c;
    const std::atomic<bool> *m_stop;
    bool m_timedOut = false;
    std::optional<BackgroundRead::State> m_ended;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    Clock::time_point m_nextLook;
};

// The whole value of `property`, deleting it; its type in `type`.
bool takeProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, std::string &out,
                  xcb_atom_t &type, std::uint8_t *formatOut = nullptr)
{
    // In slices that stay in the cache and whose reply buffers the allocator hands out again, all asked
    // for at once; the last one deletes the property.
    constexpr std::uint32_t Slice = 256 * 1024;
    const auto append = [&](xcb_get_property_reply_t *reply) {
        if (!reply)
            return false;
        type = reply->type;
        out.append(static_cast<const char *>(xcb_get_property_value(reply)),
                   std::size_t(xcb_get_property_value_length(reply)));
        return true;
    };
    const Owned<xcb_get_property_reply_t> first(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, Slice / 4), nullptr));
    const bool ok = append(first.get());
    const std::uint32_t after = ok ? first->bytes_after : 0;
    const std::uint8_t format = ok ? first->format : 8;
    if (formatOut)
        *formatOut = format;
    if (!ok)
        return false;
    if (after == 0 || format != 8) { // what is not plain bytes comes whole
        if (after != 0) {
            out.clear();
            const Owned<xcb_get_property_reply_t> whole(xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                nullptr));
            return append(whole.get());
        }
        xcb_delete_property(c, window, property);
        return true;
    }
    const std::uint32_t slices = (after + Slice - 1) / Slice;
    std::vector<xcb_get_property_cookie_t> cookies(slices);
    for (std::uint32_t k = 0; k < slices; ++k)
        cookies[k] = xcb_get_property(c, k + 1 == slices, window, property, XCB_GET_PROPERTY_TYPE_ANY,
                                      (k + 1) * (Slice / 4), k + 1 == slices ? UINT32_MAX / 4 : Slice / 4);
    bool all = true;
    for (const xcb_get_property_cookie_t cookie : cookies) {
        const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        all = append(reply.get()) && all;
    }
    return all;
}

// What a read got: our own bytes (from this program or another Zerone), UTF-8 text or Latin-1 text.
using Encoding = ClipboardText::Encoding;

// Asks the owner of `selection` for `target` into our property and waits for the answer until `deadline`;
// the type the answer came in (or INCR) in `type`, what came in `out`.
bool convertAndTake(Reader &reader, xcb_window_t window, const Atoms &atoms, xcb_atom_t selection,
                    xcb_atom_t target, Clock::time_point deadline, std::string &out, xcb_atom_t &type,
                    std::uint8_t *format = nullptr)
{
    xcb_connection_t *c = reader.connection();
    xcb_convert_selection(c, window, selection, target, atoms.property, XCB_CURRENT_TIME);
    const Event event = reader.waitFor(
        [&](xcb_generic_event_t *e) {
            return (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<xcb_selection_notify_event_t *>(e)->requestor == window;
        },
        deadline);
    if (!event)
        return false;
    const xcb_atom_t answered = reinterpret_cast<xcb_selection_notify_event_t *>(event.get())->property;
    return answered != XCB_ATOM_NONE && takeProperty(c, window, atoms.property, out, type, format);
}

// The best text target the owner lists: our bytes, UTF-8 under either name, Latin-1, TEXT. An owner that
// cannot say what it has is asked for UTF-8. None when it lists targets but no text.
xcb_atom_t bestTarget(Reader &reader, xcb_window_t window, const Atoms &atoms, xcb_atom_t selection,
                      Clock::time_point deadline)
{
    std::string list;
    xcb_atom_t type = XCB_ATOM_NONE;
    if (!convertAndTake(reader, window, atoms, selection, atoms.targets, deadline, list, type) ||
        type != XCB_ATOM_ATOM)
        return atoms.utf8;
    std::vector<xcb_atom_t> offered(list.size() / 4);
    std::memcpy(offered.data(), list.data(), offered.size() * 4);
    for (const xcb_atom_t wanted :
         {atoms.bytes, atoms.utf8, atoms.plainUtf8, xcb_atom_t(XCB_ATOM_STRING), atoms.text})
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end())
            return wanted;
    return XCB_ATOM_NONE;
}

// What a selection held: the text, and how it came.
struct Selected
{
    std::string text;
    Encoding encoding = Encoding::Utf8;
};

// What `which` holds: our own bytes as they are, or another owner's text; nothing when nobody owns it, the
// owner has no text, or it did not answer in time.
std::optional<Selected> readSelection(SelectionOwner &server, Reader &reader, Which which,
                                      BackgroundRead::Progress *progress = nullptr)
{
    if (!reader.ok())
        return std::nullopt;
    xcb_connection_t *c = reader.connection();
    const Atoms atoms(c);
    const xcb_atom_t selection = atoms.selection(which);
    Selected selected;
    const xcb_window_t owner = ownerOf(c, selection);
    if (owner == server.window()) {
        selected.encoding = Encoding::Bytes;
        if (!server.offered(which, selected.text))
            return std::nullopt;
        return selected;
    }
    if (owner == XCB_WINDOW_NONE)
        return std::nullopt;
    reader.watchOwner(selection, owner);
    const xcb_window_t window = makeWindow(c);
    // One wait for the owner to say what it has and start giving it, however many questions that takes.
    auto deadline = Clock::now() + SilenceLimit;
    const xcb_atom_t target = bestTarget(reader, window, atoms, selection, deadline);
    if (target == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 8;
    std::string first;
    // Deleting the property on reading asks for the first piece. Text comes in bytes (format 8), never
    // in 16- or 32-bit units.
    if (!convertAndTake(reader, window, atoms, selection, target, deadline, first, type, &format) ||
        (type != atoms.incr && format != 8))
        return std::nullopt;
    const auto kind = [&](xcb_atom_t t) {
        return t == atoms.bytes ? Encoding::Bytes : t == XCB_ATOM_STRING ? Encoding::Latin1 : Encoding::Utf8;
    };
    if (type != atoms.incr) {
        selected.text = std::move(first);
        selected.encoding = kind(type);
        return selected;
    }
    // The size the owner announces is a lower bound, and some (xclip) announce none; storage that grows as
    // the pieces come is copied and faulted in again at each step. So room for more is set aside at once:
    // address space only, since pages no piece reaches are never touched.
    std::uint32_t announced = 0;
    if (first.size() == 4)
        std::memcpy(&announced, first.data(), 4);
    try {
        reserveLarge(selected.text, std::max<std::size_t>(announced + announced / 8, std::size_t(256) << 20));
    } catch (const std::bad_alloc &) {
        reserveLarge(selected.text, announced); // no such room: the storage grows as it must
    }
    for (;;) {
        deadline = Clock::now() + SilenceLimit;
        if (!reader.waitFor(
                [&](xcb_generic_event_t *e) {
                    const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(e);
                    return (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && notify->window == window &&
                           notify->atom == atoms.property && notify->state == XCB_PROPERTY_NEW_VALUE;
                },
                deadline))
            return std::nullopt;
        const std::size_t before = selected.text.size();
        if (!takeProperty(c, window, atoms.property, selected.text, type, &format) || format != 8)
            return std::nullopt;
        if (selected.text.size() == before) // the empty piece ends it
            return selected;
        selected.encoding = kind(type);
        if (progress && !progress->received(selected.text.size())) {
            reader.end(BackgroundRead::State::TooLarge);
            return std::nullopt; // what came is dropped, and its memory freed
        }
    }
}

} // namespace

bool available()
{
    return SelectionOwner::instance() != nullptr;
}

bool own(Which which, std::shared_ptr<const ByteSource> bytes, std::size_t from, std::size_t to)
{
    SelectionOwner *s = SelectionOwner::instance();
    return s && s->own(which, Offer{std::move(bytes), from, to});
}

bool owns(Which which)
{
    SelectionOwner *s = SelectionOwner::instance();
    if (!s)
        return false;
    Reader reader;
    return reader.ok() &&
           ownerOf(reader.connection(), Atoms(reader.connection()).selection(which)) == s->window();
}

bool hasOwner(Which which)
{
    Reader reader;
    return reader.ok() &&
           ownerOf(reader.connection(), Atoms(reader.connection()).selection(which)) != XCB_WINDOW_NONE;
}

std::optional<std::string> read(Which which)
{
    SelectionOwner *s = SelectionOwner::instance();
    if (!s)
        return std::nullopt;
    Reader reader;
    std::optional<Selected> selected = readSelection(*s, reader, which);
    if (!selected)
        return std::nullopt;
    return ClipboardText::fromEncoding(std::move(selected->text), selected->encoding);
}

std::unique_ptr<BackgroundRead> startReading(Which which)
{
    SelectionOwner *s = SelectionOwner::instance();
    if (!s)
        return nullptr;
    return std::make_unique<BackgroundRead>([s, which](BackgroundRead::Progress &progress, std::string &out) {
        Reader reader(&progress.stopFlag());
        if (std::optional<Selected> selected = readSelection(*s, reader, which, &progress)) {
            out = ClipboardText::fromEncoding(std::move(selected->text), selected->encoding);
            return BackgroundRead::State::Done;
        }
        if (reader.stopped())
            return BackgroundRead::State::Stopped;
        if (const std::optional<BackgroundRead::State> why = reader.ended())
            return *why;
        return reader.timedOut() ? BackgroundRead::State::TimedOut : BackgroundRead::State::NoText;
    });
}

namespace {

class Route final : public ClipboardRoute
{
public:
    bool own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to) override
    {
        return X11Selection::own(which, std::move(source), from, to);
    }
    std::unique_ptr<BackgroundRead> startReading(Which which) override
    {
        return X11Selection::startReading(which);
    }
    bool hasText(Which which) override { return hasOwner(which); }
    bool hasPrimary() const override { return true; }
    std::chrono::milliseconds silenceLimit() const override { return SilenceLimit; }
};

} // namespace

std::unique_ptr<ClipboardRoute> route()
{
    // The connection is made at the first copy or paste, which keeps the program's start free of it.
    const char *display = std::getenv("DISPLAY");
    return display && *display ? std::make_unique<Route>() : nullptr;
}

void setChunkSize(std::size_t bytes)
{
    if (SelectionOwner *s = SelectionOwner::instance())
        s->setChunkSize(bytes);
}

} // namespace X11Selection
