#include "SelectionOwner.h"

#include "HandOver.h"
#include "OutgoingText.h"
#include "ServingThread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stop_token>
#include <vector>
#include <xcb/xcb.h>

namespace X11Selection {
namespace {

constexpr auto TransferTimeout = std::chrono::seconds(30); // a reader that stopped asking is forgotten
// Pieces of large data: Tk refuses a property over 400,000 bytes; GTK sends 262,144 at a time.
constexpr std::size_t MaxPiece = 256 * 1024;
constexpr auto HandOverIdle = std::chrono::seconds(2); // at the end, a manager that asks for nothing

// Data going to one reader, made piece by piece as the reader asks (OutgoingText): a reader of hundreds of
// megabytes of text costs one piece of memory, and the thread is back answering others after each piece.
struct Transfer
{
    OutgoingText text;
    xcb_atom_t type = XCB_ATOM_NONE;
    Clock::time_point lastAsked;
    std::string_view ahead; // the first piece, made to see whether one is enough and sent when asked for
};

// Owns the selections and answers for them, on its own thread and connection.
class Server final : public SelectionOwner
{
public:
    Server() = default;
    ~Server()
    {
        m_serving.stop(); // after the hand-over to a clipboard manager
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
        return m_serving.start([this](std::stop_token stop) { run(stop); });
    }

    xcb_window_t window() const override { return m_window; }

    bool own(Which which, Offer offer) override
    {
        const ByteSource *bytes = offer.bytes.get();
        std::unique_lock lock(m_mutex);
        return m_ownerships.ask(
                   lock, {which, std::move(offer)}, [this] { m_serving.wake(); }, std::chrono::seconds(1)) &&
               m_offers[std::size_t(which)].bytes.get() == bytes;
    }

    bool offered(Which which, std::string &bytes) override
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

    void setChunkSize(std::size_t bytes) override
    {
        std::lock_guard lock(m_mutex);
        m_chunk = bytes;
    }

private:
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

    void run(const std::stop_token &stop)
    {
        for (;;) {
            if (stop.stop_requested()) {
                handOver();
                return;
            }
            {
                std::unique_lock lock(m_mutex);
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
            m_serving.waitFor(xcb_get_file_descriptor(m_c), 1000);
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
        const OutgoingText::Form form = target == a.bytes ? OutgoingText::Form::Bytes
                                        : latin1          ? OutgoingText::Form::Latin1
                                                          : OutgoingText::Form::Utf8;
        Transfer transfer{OutgoingText(offer.bytes, offer.from, offer.to, form),
                          // The type GTK gives: the mime name answers in its own name, TEXT as UTF-8.
                          target == a.bytes || target == a.plainUtf8 || latin1 ? target : a.utf8,
                          Clock::now(),
                          {}};
        if (!transfer.text.possible())
            return false; // a character that Latin-1 lacks: the reader asks for UTF-8 instead
        send(requestor, property, std::move(transfer));
        return true;
    }

    std::size_t chunk()
    {
        std::lock_guard lock(m_mutex);
        return std::min({m_chunk, MaxPiece, m_maxChunk});
    }

    // The next piece of `text`, at most a chunk long.
    std::string_view piece(OutgoingText &text) { return text.nextAtMost(chunk()); }

    void send(xcb_window_t requestor, xcb_atom_t property, Transfer transfer)
    {
        // The size a reader is told is a lower bound: the text is made as it goes.
        const std::size_t atLeast = transfer.text.sizeAtLeast();
        const auto it = m_transfers.insert_or_assign({requestor, property}, std::move(transfer)).first;
        Transfer &t = it->second; // where it stays: the piece made next is a view into it
        t.ahead = piece(t.text);
        if (t.text.atEnd()) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, t.type, 8,
                                std::uint32_t(t.ahead.size()), t.ahead.data());
            m_transfers.erase(it);
            return;
        }
        // In pieces: the reader deletes the property to ask for the next one.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = std::uint32_t(std::min<std::size_t>(atLeast, UINT32_MAX));
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, m_atoms->incr, 32, 1, &size);
    }

    void sendNext(xcb_window_t requestor, xcb_atom_t property)
    {
        const auto it = m_transfers.find({requestor, property});
        if (it == m_transfers.end())
            return;
        Transfer &t = it->second;
        const std::string_view next = t.ahead.empty() ? piece(t.text) : std::exchange(t.ahead, {});
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, property, t.type, 8,
                            std::uint32_t(next.size()), next.data());
        t.lastAsked = Clock::now();
        if (next.empty()) // the empty piece ends it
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
    ServingThread m_serving;

    std::mutex m_mutex; // guards what follows, which the program's thread also touches
    HandOver<std::pair<Which, Offer>> m_ownerships;
    std::array<Offer, 2> m_offers;
    std::size_t m_chunk = MaxPiece;

    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> m_transfers; // the thread's own
    Clock::time_point m_lastAsked;                                       // by any reader; the thread's own
};

} // namespace

SelectionOwner *SelectionOwner::instance()
{
    static std::unique_ptr<Server> owner = [] {
        auto s = std::make_unique<Server>();
        return s->start() ? std::move(s) : nullptr;
    }();
    return owner.get();
}

} // namespace X11Selection
