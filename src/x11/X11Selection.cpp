#include "X11Selection.h"

#include "HandOver.h"
#include "LargeBuffer.h"
#include "Utf8Bytes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace X11Selection {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto ReadTimeout = std::chrono::seconds(4);      // for an answer, or for the next piece
constexpr auto TransferTimeout = std::chrono::seconds(30); // a reader that stopped asking is forgotten
// Pieces of large data: Tk refuses a property over 400,000 bytes; GTK sends 262,144 at a time.
constexpr std::size_t MaxPiece = 256 * 1024;
constexpr auto HandOverIdle = std::chrono::seconds(2); // at the end, a manager that asks for nothing

// An xcb reply or event, which xcb hands over to be freed with free(): freed when it goes out of scope.
struct FreeWithFree
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeWithFree>;
using Event = Owned<xcb_generic_event_t>;

// Waits on `c` for an event that `wanted` accepts and returns it; every other event goes to `other`. Null
// once `deadline()` has passed, `stopped()` says so or the connection fails; `timedOut`, when given, says
// whether it was the deadline. Sleeps at most `slice` at a time, so a stop is seen that soon.
template <class Wanted, class Other, class Deadline, class Stopped>
Event waitForEvent(xcb_connection_t *c, Wanted wanted, Other other, Deadline deadline, Stopped stopped,
                   std::chrono::milliseconds slice, bool *timedOut = nullptr)
{
    for (;;) {
        xcb_flush(c);
        while (Event event{xcb_poll_for_event(c)}) {
            if (wanted(event.get()))
                return event;
            other(event.get());
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline() - Clock::now());
        if (timedOut)
            *timedOut = left.count() <= 0;
        if (left.count() <= 0 || stopped() || xcb_connection_has_error(c))
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<long long>(left.count(), slice.count())));
    }
}

// The atoms both sides use, interned on one connection.
struct Atoms
{
    xcb_atom_t clipboard, targets, utf8, text, plainUtf8, plain, bytes, incr, property, manager, saveTargets,
        timestamp, multiple, atomPair, null, clock;

    explicit Atoms(xcb_connection_t *c)
    {
        const char *names[] = {"CLIPBOARD",
                               "TARGETS",
                               "UTF8_STRING",
                               "TEXT",
                               "text/plain;charset=utf-8",
                               "text/plain",
                               "application/x-zerone-bytes",
                               "INCR",
                               "ZERONE_SELECTION",
                               "CLIPBOARD_MANAGER",
                               "SAVE_TARGETS",
                               "TIMESTAMP",
                               "MULTIPLE",
                               "ATOM_PAIR",
                               "NULL",
                               "ZERONE_CLOCK"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t k = 0; k < std::size(names); ++k)
            cookies[k] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[k])), names[k]);
        xcb_atom_t *out[] = {&clipboard, &targets,  &utf8,     &text,    &plainUtf8,   &plain,
                             &bytes,     &incr,     &property, &manager, &saveTargets, &timestamp,
                             &multiple,  &atomPair, &null,     &clock};
        static_assert(std::size(names) == std::size(out));
        for (std::size_t k = 0; k < std::size(names); ++k) {
            const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[k], nullptr));
            *out[k] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
    }
    xcb_atom_t selection(Which which) const
    {
        return which == Which::Clipboard ? clipboard : xcb_atom_t(XCB_ATOM_PRIMARY);
    }
};

xcb_window_t makeWindow(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}

// The UTF-8 text of an offer that is not plain ASCII, made the first time a reader asks for text and then
// shared by every reader and target (a manager's MULTIPLE asks for the same text under four names). Only
// the serving thread touches it.
struct MadeText
{
    std::shared_ptr<const ByteSource> utf8;
};

// What one selection serves.
struct Offer
{
    std::shared_ptr<const ByteSource> bytes;
    std::size_t from = 0, to = 0;
    xcb_timestamp_t since = XCB_CURRENT_TIME; // the server time we took the selection at
    std::shared_ptr<MadeText> text = std::make_shared<MadeText>();
};

// Data going to one reader in pieces; it holds what it sends. Stored bytes go out from their storage,
// others are made piece by piece.
struct Transfer
{
    std::shared_ptr<const ByteSource> source;
    std::size_t from = 0, size = 0;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::size_t sent = 0;
    Clock::time_point lastAsked;
    std::string piece;

    const char *bytes(std::size_t offset, std::size_t count)
    {
        if (const char *stored = source->stored())
            return stored + from + offset;
        piece.resize(count);
        source->read(from + offset, count, piece.data());
        return piece.data();
    }
};

// Whether bytes [from, to) of `source` are the same as UTF-8 text.
bool plainText(const ByteSource &source, std::size_t from, std::size_t to)
{
    if (source.plain())
        return true;
    if (const char *stored = source.stored())
        return Utf8Bytes::isPlain(std::string_view(stored + from, to - from));
    return false;
}

xcb_window_t ownerOf(xcb_connection_t *c, xcb_atom_t selection)
{
    const Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// Owns the selections and answers for them, on its own thread and connection.
class Server
{
public:
    Server() = default;
    ~Server()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_quit = true;
            }
            wake();
            m_thread.join();
        }
        if (m_wake >= 0)
            ::close(m_wake);
        if (m_c)
            xcb_disconnect(m_c);
    }

    bool start()
    {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return false;
        m_atoms = std::make_unique<Atoms>(m_c);
        m_window = makeWindow(m_c);
        const std::uint32_t max = xcb_get_maximum_request_length(m_c); // in 4-byte units
        m_maxChunk = std::size_t(max) * 4 - 64;
        xcb_flush(m_c);
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0)
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    xcb_window_t window() const { return m_window; }

    // Whether the X server named us the owner of `which` for `offer`: the thread takes it and answers
    // within a second, or the answer is no.
    bool own(Which which, Offer offer)
    {
        const ByteSource *bytes = offer.bytes.get();
        std::unique_lock lock(m_mutex);
        return m_ownerships.ask(
                   lock, {which, std::move(offer)}, [this] { wake(); }, std::chrono::seconds(1)) &&
               m_offers[std::size_t(which)].bytes.get() == bytes;
    }

    // What we serve for `which` as long as we still own it.
    bool offered(Which which, std::string &bytes)
    {
        Offer offer;
        {
            std::lock_guard lock(m_mutex); // only for taking a share: the copy may be hundreds of megabytes
            offer = m_offers[std::size_t(which)];
        }
        if (!offer.bytes)
            return false;
        bytes.resize(offer.to - offer.from);
        offer.bytes->read(offer.from, offer.to - offer.from, bytes.data());
        return true;
    }

    void setChunkSize(std::size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        m_chunk = bytes;
    }

private:
    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    }

    // The X server's time now: the time of a change to a property of our own window.
    xcb_timestamp_t serverTime()
    {
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, m_atoms->clock, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        const Event event = waitForEvent(
            m_c,
            [this](xcb_generic_event_t *e) {
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(e);
                return (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && notify->window == m_window &&
                       notify->atom == m_atoms->clock;
            },
            [this](xcb_generic_event_t *e) { handle(e); }, [&] { return deadline; }, [] { return false; },
            std::chrono::milliseconds(50));
        return event ? reinterpret_cast<xcb_property_notify_event_t *>(event.get())->time
                     : xcb_timestamp_t(XCB_CURRENT_TIME);
    }

    // Takes `which` at the server's time and serves `offer` for it once the server names us the owner; a
    // clear older than that time is one of an ownership before, and changes nothing.
    void takeOwnership(Which which, Offer offer)
    {
        const xcb_atom_t selection = m_atoms->selection(which);
        offer.since = serverTime();
        xcb_set_selection_owner(m_c, m_window, selection, offer.since);
        const bool owner = ownerOf(m_c, selection) == m_window;
        std::lock_guard lock(m_mutex);
        m_offers[std::size_t(which)] = owner ? std::move(offer) : Offer{};
    }

    void run()
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_quit) {
                    lock.unlock();
                    handOver();
                    return;
                }
                m_ownerships.serve(lock, [this](std::pair<Which, Offer> &request) {
                    takeOwnership(request.first, std::move(request.second));
                });
            }
            while (const Event event{xcb_poll_for_event(m_c)})
                handle(event.get());
            forgetStalled();
            xcb_flush(m_c);
            if (xcb_connection_has_error(m_c))
                return;
            pollfd fds[] = {{xcb_get_file_descriptor(m_c), POLLIN, 0}, {m_wake, POLLIN, 0}};
            ::poll(fds, 2, 1000);
            if (fds[1].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] const auto got = ::read(m_wake, &count, sizeof count);
            }
        }
    }

    // At the end, a clipboard manager (when the desktop has one) is asked to keep what we own on the
    // clipboard, as every toolkit does: SAVE_TARGETS on CLIPBOARD_MANAGER, naming the text targets worth
    // keeping. We answer its requests (one MULTIPLE, or one per target) until it says it is done, or until
    // it has asked for nothing for a while: some managers fetch the text themselves and never answer.
    void handOver()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_offers[std::size_t(Which::Clipboard)].bytes)
                return;
        }
        const Atoms &a = *m_atoms;
        if (ownerOf(m_c, a.manager) == XCB_WINDOW_NONE)
            return;
        const xcb_atom_t keep[] = {a.utf8, a.plainUtf8, XCB_ATOM_STRING, a.text, a.plain, a.bytes};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, a.property, XCB_ATOM_ATOM, 32,
                            std::uint32_t(std::size(keep)), keep);
        xcb_convert_selection(m_c, m_window, a.manager, a.saveTargets, a.property, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        m_lastAsked = Clock::now(); // each request it makes puts the end further off
        waitForEvent(
            m_c, [](xcb_generic_event_t *e) { return (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY; },
            [this](xcb_generic_event_t *e) { handle(e); }, [this] { return m_lastAsked + HandOverIdle; },
            [] { return false; }, std::chrono::milliseconds(100));
    }

    void handle(xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            m_lastAsked = Clock::now();
            answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            break;
        case XCB_SELECTION_CLEAR: {
            const auto &clear = *reinterpret_cast<xcb_selection_clear_event_t *>(event);
            std::lock_guard lock(m_mutex);
            for (Which which : {Which::Clipboard, Which::Primary}) {
                Offer &offer = m_offers[std::size_t(which)];
                if (clear.selection == m_atoms->selection(which) &&
                    (offer.since == XCB_CURRENT_TIME || clear.time >= offer.since))
                    offer = {}; // readers still going on keep what they read
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto &notify = *reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (notify.state == XCB_PROPERTY_DELETE && m_transfers.count({notify.window, notify.atom})) {
                m_lastAsked = Clock::now();
                sendNext(notify.window, notify.atom);
            }
            break;
        }
        default:
            break;
        }
    }

    void answer(const xcb_selection_request_event_t &request)
    {
        Offer offer;
        {
            std::lock_guard lock(m_mutex);
            for (Which which : {Which::Clipboard, Which::Primary})
                if (request.selection == m_atoms->selection(which))
                    offer = m_offers[std::size_t(which)];
        }
        xcb_atom_t answered = XCB_ATOM_NONE;
        if (request.target == m_atoms->multiple) {
            if (offer.bytes && request.property != XCB_ATOM_NONE && convertEach(offer, request))
                answered = request.property;
        } else {
            // An old reader names no property: the target is the property then.
            const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
            if (convert(offer, request.requestor, request.target, property))
                answered = property;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = answered;
        xcb_send_event(m_c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
    }

    // MULTIPLE: the property holds pairs of target and property; each is converted in turn, and a pair whose
    // target we refuse gets None for its property. False when the pairs cannot be read.
    bool convertEach(const Offer &offer, const xcb_selection_request_event_t &request)
    {
        const Owned<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_c,
                                   xcb_get_property(m_c, 0, request.requestor, request.property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                                   nullptr));
        if (!reply || reply->format != 32)
            return false;
        std::vector<xcb_atom_t> pairs(std::size_t(xcb_get_property_value_length(reply.get())) / 4 / 2 * 2);
        std::memcpy(pairs.data(), xcb_get_property_value(reply.get()), pairs.size() * 4);
        bool refused = false;
        for (std::size_t k = 0; k < pairs.size(); k += 2) {
            if (pairs[k] == m_atoms->multiple || pairs[k + 1] == XCB_ATOM_NONE ||
                !convert(offer, request.requestor, pairs[k], pairs[k + 1])) {
                pairs[k + 1] = XCB_ATOM_NONE;
                refused = true;
            }
        }
        if (refused)
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                m_atoms->atomPair, 32, std::uint32_t(pairs.size()), pairs.data());
        return true;
    }

    // Puts `offer` as `target` into `property` of `requestor` (or starts sending it in pieces); false when
    // there is nothing to offer or no such target.
    bool convert(const Offer &offer, xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
    {
        const Atoms &a = *m_atoms;
        if (!offer.bytes)
            return false;
        if (target == a.targets) {
            // The order Qt's and GTK's owners use: the special targets, then the text.
            const xcb_atom_t targets[] = {a.timestamp, a.targets,       a.multiple, a.saveTargets, a.utf8,
                                          a.plainUtf8, XCB_ATOM_STRING, a.text,     a.plain,       a.bytes};
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(std::size(targets)), targets);
            return true;
        }
        if (target == a.timestamp) {
            const std::uint32_t since = offer.since;
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &since);
            return true;
        }
        if (target == a.saveTargets) { // a manager saying it has saved what it wanted: nothing to give
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, a.null, 32, 0, nullptr);
            return true;
        }
        const bool latin1 = target == XCB_ATOM_STRING;
        if (!latin1 && target != a.utf8 && target != a.plainUtf8 && target != a.text && target != a.plain &&
            target != a.bytes)
            return false;
        // Our own bytes, or text that needs no converting, go out from the area's storage itself.
        Transfer transfer{offer.bytes,
                          offer.from,
                          offer.to - offer.from,
                          // The type GTK gives: the mime name answers in its own name, TEXT as UTF-8.
                          target == a.bytes || target == a.plainUtf8 || latin1 ? target : a.utf8,
                          0,
                          Clock::now(),
                          {}};
        if (target != a.bytes && !plainText(*offer.bytes, offer.from, offer.to)) {
            std::shared_ptr<const ByteSource> &utf8 = offer.text->utf8;
            if (!utf8) {
                std::string bytes(transfer.size, '\0');
                offer.bytes->read(offer.from, transfer.size, bytes.data());
                utf8 = std::make_shared<StoredBytes>(
                    std::make_shared<const std::string>(Utf8Bytes::fromBytes(bytes)));
            }
            transfer.source = utf8;
            if (latin1) {
                std::string text(utf8->stored(), utf8->size());
                if (!Utf8Bytes::toLatin1(text))
                    return false; // a character that Latin-1 lacks: the reader asks for UTF-8 instead
                transfer.source =
                    std::make_shared<StoredBytes>(std::make_shared<const std::string>(std::move(text)));
            }
            transfer.from = 0;
            transfer.size = transfer.source->size();
        }
        send(requestor, property, std::move(transfer));
        return true;
    }

    std::size_t chunk()
    {
        std::lock_guard lock(m_mutex);
        return std::min({m_chunk, MaxPiece, m_maxChunk});
    }

    void send(xcb_window_t requestor, xcb_atom_t property, Transfer transfer)
    {
        if (transfer.size <= chunk()) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, transfer.type, 8,
                                std::uint32_t(transfer.size), transfer.bytes(0, transfer.size));
            return;
        }
        // In pieces: the reader deletes the property to ask for the next one.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = std::uint32_t(std::min<std::size_t>(transfer.size, UINT32_MAX));
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, m_atoms->incr, 32, 1, &size);
        m_transfers[{requestor, property}] = std::move(transfer);
    }

    void sendNext(xcb_window_t requestor, xcb_atom_t property)
    {
        const auto it = m_transfers.find({requestor, property});
        if (it == m_transfers.end())
            return;
        Transfer &t = it->second;
        const std::size_t n = std::min(chunk(), t.size - t.sent);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, t.type, 8, std::uint32_t(n),
                            t.bytes(t.sent, n));
        t.sent += n;
        t.lastAsked = Clock::now();
        if (n == 0) // the empty piece ends it
            finish(it);
    }

    void finish(std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer>::iterator it)
    {
        const xcb_window_t requestor = it->first.first;
        m_transfers.erase(it);
        const bool more = std::any_of(m_transfers.begin(), m_transfers.end(),
                                      [&](const auto &entry) { return entry.first.first == requestor; });
        if (!more) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(m_c, requestor, XCB_CW_EVENT_MASK, &none);
        }
    }

    void forgetStalled()
    {
        const auto now = Clock::now();
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            auto next = std::next(it);
            if (now - it->second.lastAsked > TransferTimeout)
                finish(it);
            it = next;
        }
    }

    xcb_connection_t *m_c = nullptr;
    std::unique_ptr<Atoms> m_atoms;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    std::size_t m_maxChunk = 0;
    int m_wake = -1;
    std::thread m_thread;

    std::mutex m_mutex; // guards what follows, which the program's thread also touches
    bool m_quit = false;
    HandOver<std::pair<Which, Offer>> m_ownerships;
    std::array<Offer, 2> m_offers;
    std::size_t m_chunk = MaxPiece;

    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> m_transfers; // the thread's own
    Clock::time_point m_lastAsked;                                       // by any reader; the thread's own
};

Server *server()
{
    static std::unique_ptr<Server> instance = [] {
        auto s = std::make_unique<Server>();
        return s->start() ? std::move(s) : nullptr;
    }();
    return instance.get();
}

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

    // The next event `wanted` accepts (others are dropped), or null when none came in time (then
    // timedOut()) or the read was stopped; a stop is seen within 50 ms.
    template <class Wanted> Event waitFor(Wanted wanted, Clock::time_point deadline)
    {
        return waitForEvent(
            m_c, wanted, [](xcb_generic_event_t *) {}, [deadline] { return deadline; },
            [this] { return stopped(); }, std::chrono::milliseconds(50), &m_timedOut);
    }

private:
    xcb_connection_t *m_c;
    const std::atomic<bool> *m_stop;
    bool m_timedOut = false;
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
using Got = Utf8Bytes::Encoding;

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
    Got encoding = Got::Utf8;
};

// What `which` holds: our own bytes as they are, or another owner's text; nothing when nobody owns it, the
// owner has no text, or it did not answer in time.
std::optional<Selected> readSelection(Server &server, Reader &reader, Which which,
                                      BackgroundRead::Progress *progress = nullptr)
{
    if (!reader.ok())
        return std::nullopt;
    xcb_connection_t *c = reader.connection();
    const Atoms atoms(c);
    const xcb_atom_t selection = atoms.selection(which);
    Selected selected;
    if (ownerOf(c, selection) == server.window()) {
        selected.encoding = Got::Bytes;
        if (!server.offered(which, selected.text))
            return std::nullopt;
        return selected;
    }
    const xcb_window_t window = makeWindow(c);
    // One wait for the owner to say what it has and start giving it, however many questions that takes.
    auto deadline = Clock::now() + ReadTimeout;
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
        return t == atoms.bytes ? Got::Bytes : t == XCB_ATOM_STRING ? Got::Latin1 : Got::Utf8;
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
        deadline = Clock::now() + ReadTimeout;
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
        if (progress)
            progress->received(selected.text.size());
    }
}

} // namespace

bool available()
{
    return server() != nullptr;
}

bool own(Which which, std::shared_ptr<const ByteSource> bytes, std::size_t from, std::size_t to)
{
    Server *s = server();
    return s && s->own(which, Offer{std::move(bytes), from, to});
}

bool owns(Which which)
{
    Server *s = server();
    if (!s)
        return false;
    Reader reader;
    return reader.ok() &&
           ownerOf(reader.connection(), Atoms(reader.connection()).selection(which)) == s->window();
}

std::optional<std::string> read(Which which)
{
    Server *s = server();
    if (!s)
        return std::nullopt;
    Reader reader;
    std::optional<Selected> selected = readSelection(*s, reader, which);
    if (!selected)
        return std::nullopt;
    return Utf8Bytes::fromEncoding(std::move(selected->text), selected->encoding);
}

std::unique_ptr<BackgroundRead> startReading(Which which)
{
    Server *s = server();
    if (!s)
        return nullptr;
    return std::make_unique<BackgroundRead>([s, which](BackgroundRead::Progress &progress, std::string &out) {
        Reader reader(&progress.stopFlag());
        if (std::optional<Selected> selected = readSelection(*s, reader, which, &progress)) {
            out = Utf8Bytes::fromEncoding(std::move(selected->text), selected->encoding);
            return BackgroundRead::State::Done;
        }
        return reader.stopped()    ? BackgroundRead::State::Stopped
               : reader.timedOut() ? BackgroundRead::State::TimedOut
                                   : BackgroundRead::State::NoText;
    });
}

void setChunkSize(std::size_t bytes)
{
    if (Server *s = server())
        s->setChunkSize(bytes);
}

} // namespace X11Selection
