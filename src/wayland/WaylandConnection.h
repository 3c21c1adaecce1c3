#pragma once
// The connection of the Wayland clipboard (see WaylandSelection.h): on the toolkit's connection to the
// compositor, a queue, a seat, a keyboard, a pointer and data devices of our own, served by a thread of
// ours. In the order a newcomer meets it: start and stop; what the program's thread asks (own, hasText,
// startReading); the thread's loop; binding and teardown; ownership; serving another program through a
// pipe; the offers others make, drags among them; the globals and the seat's devices; then the state: what
// the thread alone touches, and what it shares with the program's thread (Shared, only through its lock).
// The listener tables, one per protocol object, are in WaylandSelection.cpp. Internal to this folder.

#include "BackgroundRead.h"
#include "ClipboardText.h"
#include "EmptyingWatch.h"
#include "Guarded.h"
#include "HandOver.h"
#include "OutgoingText.h"
#include "PipeTransfer.h"
#include "ServingThread.h"
#include "WaylandParts.h"
#include "wayland-primary-selection-unstable-v1-client-protocol.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace WaylandSelection {

// The owner of the offer one read reads, as PipeTransfer asks about it: gone once its selection was emptied
// after the read began.
class OfferOwner final : public PipeTransfer::OwnerWatch
{
public:
    OfferOwner(std::shared_ptr<EmptyingWatch> watch, Which which, std::uint64_t since,
               BackgroundRead::Progress &progress)
        : m_watch(std::move(watch)), m_which(which), m_since(since), m_progress(progress)
    {
    }
    bool goneByNow() override
    {
        // An owner that ends its pipe and then exits reaches the compositor as gone a moment after the
        // pipe's end: the compositor is asked again, for as long as an owner's stall, before the end counts
        // as the owner's own.
        const auto until = std::chrono::steady_clock::now() + PipeTransfer::OwnerStall;
        for (;;) {
            m_watch->roundTrip(1s, [this] { return m_progress.stopped(); });
            if (m_watch->emptyings(m_which) > m_since)
                return true;
            if (m_progress.stopped() || std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(20ms);
        }
    }

private:
    std::shared_ptr<EmptyingWatch> m_watch;
    Which m_which;
    std::uint64_t m_since;
    BackgroundRead::Progress &m_progress;
};

class Connection
{
public:
    explicit Connection(wl_display *display) : m_display(display) {}
    ~Connection() { stop(); }

    bool start()
    {
        m_emptyings->open([this] { m_serving.wake(); });
        if (!m_serving.start([this](std::stop_token stop) { run(stop); }))
            return false;
        auto shared = m_shared.lock();
        m_changed.wait(shared.guard(), [&] { return shared->ready.has_value(); });
        return *shared->ready;
    }

    void stop() { m_serving.stop(); }

    bool working() const { return m_working; }

    bool own(Which which, Offer offer)
    {
        auto shared = m_shared.lock();
        return shared->ownerships.ask(
                   shared.guard(), {which, std::move(offer)}, [this] { m_serving.wake(); }, 1s) &&
               shared->owned[std::size_t(which)] != nullptr;
    }

    bool hasText(Which which)
    {
        auto shared = m_shared.lock();
        const Incoming *offer = shared->current(which);
        return offer && (offer->ours || !bestType(*offer).empty());
    }

    std::unique_ptr<BackgroundRead> startReading(Which which)
    {
        auto shared = m_shared.lock();
        // What the compositor said before the key or click that asked for this paste is in our queue
        // already, since the toolkit has read that key from the same connection; but the thread may not
        // have dispatched it yet (a busy machine lets it lag), and the offer it names would be the one
        // before: two passes of the thread's loop, the second begun after now, have dispatched it.
        const std::uint64_t wanted = shared->passes + 2;
        shared->passesWanted = std::max(shared->passesWanted, wanted);
        m_serving.wake();
        m_changed.wait_for(shared.guard(), 1s, [&] { return shared->passes >= wanted || !m_working; });
        const Incoming *offer = shared->current(which);
        if (offer && offer->ours) {
            if (const auto found = shared->sources.find(shared->owned[std::size_t(which)]);
                found != shared->sources.end())
                return std::make_unique<BackgroundRead>(
                    [served = found->second.offer](BackgroundRead::Progress &, std::string &out) {
                        out.resize(served.to - served.from);
                        served.bytes->read(served.from, out.size(), out.data());
                        return BackgroundRead::State::Done;
                    });
        }
        const std::string mime = offer ? bestType(*offer) : std::string();
        int fds[2];
        if (mime.empty() || ::pipe2(fds, O_CLOEXEC) != 0)
            return std::make_unique<BackgroundRead>(
                [](BackgroundRead::Progress &, std::string &) { return BackgroundRead::State::NoText; });
        if (which == Which::Clipboard)
            wl_data_offer_receive(static_cast<wl_data_offer *>(shared->selection[std::size_t(which)]),
                                  mime.c_str(), fds[1]);
        else
            zwp_primary_selection_offer_v1_receive(
                static_cast<zwp_primary_selection_offer_v1 *>(shared->selection[std::size_t(which)]),
                mime.c_str(), fds[1]);
        ::close(fds[1]); // the owner has its own copy now: the pipe ends when the owner closes it
        const std::uint64_t emptyings = m_emptyings->emptyings(which);
        shared.guard().unlock();
        m_serving.wake(); // the request goes out at once
        return std::make_unique<BackgroundRead>(
            [fd = fds[0], encoding = typeNamed(mime)->encoding, watch = m_emptyings, which,
             emptyings](BackgroundRead::Progress &progress, std::string &out) {
                std::string read;
                OfferOwner owner(watch, which, emptyings, progress);
                const BackgroundRead::State state =
                    PipeTransfer::receive(fd, read, SilenceLimit, progress, &owner);
                if (state == BackgroundRead::State::Done)
                    out = ClipboardText::fromEncoding(std::move(read), encoding);
                return state;
            });
    }

    void setIdleLimit(std::chrono::milliseconds limit) { m_idleLimit = limit; }

private:
    static std::string bestType(const Incoming &offer)
    {
        for (const char *wanted : ReadOrder)
            if (std::find(offer.types.begin(), offer.types.end(), wanted) != offer.types.end())
                return wanted;
        return {};
    }

    void run(const std::stop_token &stop)
    {
        const bool ready = setUp();
        {
            auto shared = m_shared.lock();
            shared->ready = ready;
            m_working = ready;
        }
        m_changed.notify_all();
        if (ready)
            serve(stop);
        tearDown();
    }

    bool setUp()
    {
        m_queue.reset(wl_display_create_queue(m_display));
        m_wrapper.reset(static_cast<wl_display *>(wl_proxy_create_wrapper(m_display)));
        if (!m_queue || !m_wrapper)
            return false;
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_wrapper.get()), m_queue.get());
        m_registry.reset(wl_display_get_registry(m_wrapper.get()));
        wl_registry_add_listener(m_registry.get(), &RegistryListener, this);
        // The globals, then the seat's capabilities.
        if (wl_display_roundtrip_queue(m_display, m_queue.get()) < 0 || !m_seat || !m_manager)
            return false;
        m_device.reset(wl_data_device_manager_get_data_device(m_manager.get(), m_seat.get()));
        wl_data_device_add_listener(m_device.get(), &DeviceListener, this);
        if (m_primaryManager) {
            m_primaryDevice.reset(
                zwp_primary_selection_device_manager_v1_get_device(m_primaryManager.get(), m_seat.get()));
            zwp_primary_selection_device_v1_add_listener(m_primaryDevice.get(), &PrimaryDeviceListener, this);
        }
        return wl_display_roundtrip_queue(m_display, m_queue.get()) >= 0;
    }

    void serve(const std::stop_token &stop)
    {
        const int fd = wl_display_get_fd(m_display);
        for (;;) {
            if (stop.stop_requested())
                return;
            {
                auto shared = m_shared.lock();
                if (shared->ownerships.serve(shared.guard(), [this](std::pair<Which, Offer> &request) {
                        takeOwnership(request.first, std::move(request.second));
                    })) {
                    shared.guard().unlock();
                    // The compositor's answer (the offer of our own source, or a cancel), which the
                    // program does not wait for.
                    wl_display_roundtrip_queue(m_display, m_queue.get());
                    shared.guard().lock();
                    shared->expectOurs = {};
                }
            }
            if (const std::uint64_t asked = m_emptyings->asked()) {
                // Whatever the compositor sent before this round trip's answer is dispatched when it returns.
                wl_display_roundtrip_queue(m_display, m_queue.get());
                m_emptyings->answered(asked);
            }
            forgetFinishedTransfers();
            while (wl_display_prepare_read_queue(m_display, m_queue.get()) != 0)
                wl_display_dispatch_queue_pending(m_display, m_queue.get());
            wl_display_flush(m_display);
            if (m_serving.waitFor(fd, 1000))
                wl_display_read_events(m_display);
            else
                wl_display_cancel_read(m_display);
            if (wl_display_dispatch_queue_pending(m_display, m_queue.get()) < 0) {
                m_working = false;
                m_changed.notify_all();
                return;
            }
            {
                auto shared = m_shared.lock();
                if (++shared->passes < shared->passesWanted)
                    m_serving.wake(); // the next pass at once
            }
            m_changed.notify_all();
        }
    }

    void tearDown()
    {
        m_emptyings->close();
        {
            auto shared = m_shared.lock();
            m_working = false;
            for (auto &[proxy, offer] : shared->incoming)
                destroyIncoming(proxy, offer.which);
            shared->incoming.clear();
            shared->selection = {};
            for (auto &[proxy, source] : shared->sources)
                destroySource(proxy, source.which);
            shared->sources.clear();
            shared->owned = {};
        }
        // In this order: what was made from a proxy goes before it, and the queue last, once the requests
        // that destroyed them are out.
        m_primaryDevice.reset();
        m_primaryManager.reset();
        m_device.reset();
        m_manager.reset();
        releaseInput();
        m_seat.reset();
        m_registry.reset();
        if (m_queue)
            wl_display_flush(m_display);
        m_wrapper.reset();
        m_queue.reset();
        m_stopTransfers = true;
        for (Transfer &t : m_transfers)
            t.thread.join();
        m_transfers.clear();
    }

    void releaseInput()
    {
        release(m_keyboard, wl_keyboard_release, wl_keyboard_destroy);
        release(m_pointer, wl_pointer_release, wl_pointer_destroy);
        release(m_touch, wl_touch_release, wl_touch_destroy);
    }

    // Lets go of an input device: with a request the compositor hears from a seat that has one (version 3),
    // else on our side only.
    template <typename Device>
    void release(Device *&device, void (*releaseRequest)(Device *), void (*destroy)(Device *))
    {
        if (!device)
            return;
        (wl_proxy_get_version(reinterpret_cast<wl_proxy *>(m_seat.get())) >= 3 ? releaseRequest
                                                                               : destroy)(device);
        device = nullptr;
    }

    // Sets `offer` as what `which` holds, with the latest input event's serial; the compositor's answer
    // (the offer it then sends us, or a cancel) comes within one round trip.
    void takeOwnership(Which which, Offer offer)
    {
        wl_display_dispatch_queue_pending(m_display, m_queue.get()); // the serial of the event that led here
        void *source = nullptr;
        if (m_serial != 0 && (which == Which::Clipboard || m_primaryDevice)) {
            if (which == Which::Clipboard) {
                auto *s = wl_data_device_manager_create_data_source(m_manager.get());
                wl_data_source_add_listener(s, &SourceListener, this);
                for (const TextType &type : Types)
                    wl_data_source_offer(s, type.mime);
                source = s;
            } else {
                auto *s = zwp_primary_selection_device_manager_v1_create_source(m_primaryManager.get());
                zwp_primary_selection_source_v1_add_listener(s, &PrimarySourceListener, this);
                for (const TextType &type : Types)
                    zwp_primary_selection_source_v1_offer(s, type.mime);
                source = s;
            }
            auto shared = m_shared.lock();
            shared->sources[source] = {which, std::move(offer)};
            shared->owned[std::size_t(which)] = source;
            shared->expectOurs[std::size_t(which)] = true;
        }
        if (!source) {
            auto shared = m_shared.lock();
            shared->owned[std::size_t(which)] = nullptr;
            return;
        }
        if (which == Which::Clipboard)
            wl_data_device_set_selection(m_device.get(), static_cast<wl_data_source *>(source), m_serial);
        else
            zwp_primary_selection_device_v1_set_selection(
                m_primaryDevice.get(), static_cast<zwp_primary_selection_source_v1 *>(source), m_serial);
        wl_display_flush(m_display);
    }

    static void destroySource(void *source, Which which)
    {
        if (which == Which::Clipboard)
            wl_data_source_destroy(static_cast<wl_data_source *>(source));
        else
            zwp_primary_selection_source_v1_destroy(static_cast<zwp_primary_selection_source_v1 *>(source));
    }

    // Lets the compositor know too, so it keeps nothing for the offer.
    static void destroyIncoming(void *proxy, Which which)
    {
        if (which == Which::Clipboard)
            wl_data_offer_destroy(static_cast<wl_data_offer *>(proxy));
        else
            zwp_primary_selection_offer_v1_destroy(static_cast<zwp_primary_selection_offer_v1 *>(proxy));
    }

    // A source of ours is no longer what its selection holds.
    void cancelled(void *source)
    {
        auto shared = m_shared.lock();
        for (void *&owned : shared->owned)
            if (owned == source)
                owned = nullptr; // readers still going on keep what they read
        if (const auto found = shared->sources.find(source); found != shared->sources.end()) {
            destroySource(source, found->second.which);
            shared->sources.erase(found);
        }
    }

    // Another program asks for what a source of ours serves, through `fd`.
    void send(void *source, const char *mime, int fd)
    {
        Offer offer;
        {
            auto shared = m_shared.lock();
            const auto found = shared->sources.find(source);
            if (found != shared->sources.end())
                offer = found->second.offer;
        }
        const TextType *type = typeNamed(mime);
        if (!offer.bytes || !type) {
            ::close(fd);
            return;
        }
        OutgoingText text(offer.bytes, offer.from, offer.to, type->encoding);
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_transfers.push_back({std::thread([this, fd, text = std::move(text), done]() mutable {
                                   if (text.possible())
                                       PipeTransfer::send(fd, std::move(text), m_idleLimit.load(),
                                                          m_stopTransfers);
                                   else // a character Latin-1 lacks: the reader asks for UTF-8 instead
                                       ::close(fd);
                                   *done = true;
                               }),
                               done});
    }

    void forgetFinishedTransfers()
    {
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_transfers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // An offer listed by a data device: its types follow, then the event that says what it is for.
    void offered(void *proxy, Which which)
    {
        auto shared = m_shared.lock();
        shared->incoming[proxy] = Incoming{which, {}, false};
    }
    void typeOffered(void *proxy, const char *mime)
    {
        auto shared = m_shared.lock();
        if (const auto found = shared->incoming.find(proxy); found != shared->incoming.end())
            found->second.types.emplace_back(mime);
    }
    void selection(Which which, void *proxy)
    {
        auto shared = m_shared.lock();
        void *&held = shared->selection[std::size_t(which)];
        if (held && held != proxy) {
            if (const auto found = shared->incoming.find(held); found != shared->incoming.end()) {
                destroyIncoming(held, found->second.which);
                shared->incoming.erase(found);
            }
        }
        held = proxy;
        if (!proxy)
            m_emptyings->emptied(which);
        if (proxy && shared->expectOurs[std::size_t(which)])
            if (const auto found = shared->incoming.find(proxy); found != shared->incoming.end())
                found->second.ours = true;
        shared->expectOurs[std::size_t(which)] = false;
    }
    // Drags over our window are Qt's to take: our copy of their offer is only let go of. One that was
    // dropped is kept until the next drag, since letting it go at once could end the drag for Qt too.
    void dragEntered(void *proxy)
    {
        auto shared = m_shared.lock();
        shared->forgetDrag(m_dropped);
        shared->forgetDrag(m_dragged);
        m_dragged = proxy;
    }
    void dragLeft()
    {
        auto shared = m_shared.lock();
        shared->forgetDrag(m_dragged);
    }
    void dropped()
    {
        auto shared = m_shared.lock();
        shared->forgetDrag(m_dropped);
        m_dropped = m_dragged;
        m_dragged = nullptr;
    }

    void inputSerial(std::uint32_t serial) { m_serial = serial; }

    void global(wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t version)
    {
        if (!m_seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            m_seat.reset(static_cast<wl_seat *>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min<std::uint32_t>(version, 5))));
            wl_seat_add_listener(m_seat.get(), &SeatListener, this);
        } else if (!m_manager && std::strcmp(interface, wl_data_device_manager_interface.name) == 0) {
            m_manager.reset(static_cast<wl_data_device_manager *>(wl_registry_bind(
                registry, name, &wl_data_device_manager_interface, std::min<std::uint32_t>(version, 3))));
        } else if (!m_primaryManager &&
                   std::strcmp(interface, zwp_primary_selection_device_manager_v1_interface.name) == 0) {
            m_primaryManager.reset(static_cast<zwp_primary_selection_device_manager_v1 *>(
                wl_registry_bind(registry, name, &zwp_primary_selection_device_manager_v1_interface, 1)));
        }
    }

    // The seat's input devices, bound while it has them, for the serials of their events: one that goes away
    // (a mouse unplugged, a remote desktop's pointer ended) is let go of, and one that comes is bound.
    void capabilities(std::uint32_t caps)
    {
        if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD))
            release(m_keyboard, wl_keyboard_release, wl_keyboard_destroy);
        else if (!m_keyboard) {
            m_keyboard = wl_seat_get_keyboard(m_seat.get());
            wl_keyboard_add_listener(m_keyboard, &KeyboardListener, this);
        }
        if (!(caps & WL_SEAT_CAPABILITY_POINTER))
            release(m_pointer, wl_pointer_release, wl_pointer_destroy);
        else if (!m_pointer) {
            m_pointer = wl_seat_get_pointer(m_seat.get());
            wl_pointer_add_listener(m_pointer, &PointerListener, this);
        }
        if (!(caps & WL_SEAT_CAPABILITY_TOUCH))
            release(m_touch, wl_touch_release, wl_touch_destroy);
        else if (!m_touch) {
            m_touch = wl_seat_get_touch(m_seat.get());
            wl_touch_add_listener(m_touch, &TouchListener, this);
        }
    }

    static Connection *self(void *data) { return static_cast<Connection *>(data); }

    // The listeners, on the thread. Every event of the versions we bind has one; most are of no interest.
    static const wl_registry_listener RegistryListener;
    static const wl_seat_listener SeatListener;
    static const wl_keyboard_listener KeyboardListener;
    static const wl_pointer_listener PointerListener;
    static const wl_touch_listener TouchListener;
    static const wl_data_offer_listener OfferListener;
    static const wl_data_device_listener DeviceListener;
    static const wl_data_source_listener SourceListener;
    static const zwp_primary_selection_offer_v1_listener PrimaryOfferListener;
    static const zwp_primary_selection_device_v1_listener PrimaryDeviceListener;
    static const zwp_primary_selection_source_v1_listener PrimarySourceListener;

    wl_display *m_display;
    Proxy<wl_event_queue> m_queue;
    Proxy<wl_display> m_wrapper; // the display, with our queue for what it makes
    Proxy<wl_registry> m_registry;
    Proxy<wl_seat> m_seat;
    wl_keyboard *m_keyboard = nullptr;
    wl_pointer *m_pointer = nullptr;
    wl_touch *m_touch = nullptr;
    Proxy<wl_data_device_manager> m_manager;
    Proxy<wl_data_device> m_device;
    Proxy<zwp_primary_selection_device_manager_v1> m_primaryManager;
    Proxy<zwp_primary_selection_device_v1> m_primaryDevice;
    std::uint32_t m_serial = 0; // of the latest input event; the thread's own
    void *m_dragged = nullptr, *m_dropped = nullptr;
    std::atomic<bool> m_working{false};

    // What the program's thread touches too.
    struct Shared
    {
        std::optional<bool> ready; // whether the thread set up, once it knows
        HandOver<std::pair<Which, Offer>> ownerships;
        std::map<void *, Source> sources;    // our sources that the compositor has not cancelled
        std::array<void *, 2> owned{};       // the source each selection holds, when ours
        std::array<bool, 2> expectOurs{};    // the next offer of the selection is our own
        std::map<void *, Incoming> incoming; // offers made to us and not yet let go of
        std::array<void *, 2> selection{};   // the offer each selection holds
        std::uint64_t passes = 0;            // of the thread's loop, each once it dispatched what came
        std::uint64_t passesWanted = 0;      // a read waits until `passes` reaches it

        // The offer `which` holds now.
        const Incoming *current(Which which) const
        {
            void *proxy = selection[std::size_t(which)];
            const auto found = incoming.find(proxy);
            return proxy && found != incoming.end() ? &found->second : nullptr;
        }
        // Lets go of an offer of a drag, when it is one we hold.
        void forgetDrag(void *&proxy)
        {
            if (!proxy)
                return;
            if (const auto found = incoming.find(proxy); found != incoming.end()) {
                destroyIncoming(proxy, found->second.which);
                incoming.erase(found);
            }
            proxy = nullptr;
        }
    };
    Guarded<Shared> m_shared;
    const std::shared_ptr<EmptyingWatch> m_emptyings = std::make_shared<EmptyingWatch>();
    std::condition_variable m_changed; // on m_shared: `ready` is known, or a pass of the loop ended

    struct Transfer
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Transfer> m_transfers; // the thread's own
    std::atomic<bool> m_stopTransfers{false};
    std::atomic<std::chrono::milliseconds> m_idleLimit{30s};
    ServingThread m_serving; // last: the thread it runs touches everything above
};

} // namespace WaylandSelection
