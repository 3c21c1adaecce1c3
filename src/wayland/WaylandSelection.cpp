// The Wayland clipboard's entry points and the listener tables of its protocol objects, one per object we
// bind; the connection they serve is WaylandConnection.h.
#include "WaylandSelection.h"

#include "WaylandConnection.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace WaylandSelection {

// libwayland calls these entries by position, so each table keeps the order of its interface's
// events, with an empty lambda for an event we ignore. The lambdas capture nothing, as they must
// to become C function pointers; self() gets the Connection back from the data pointer.
const wl_registry_listener Connection::RegistryListener = {
    [](void *data, wl_registry *r, std::uint32_t name, const char *interface, std::uint32_t version) {
        self(data)->global(r, name, interface, version);
    },
    [](void *, wl_registry *, std::uint32_t) {},
};

const wl_seat_listener Connection::SeatListener = {
    [](void *data, wl_seat *, std::uint32_t caps) { self(data)->capabilities(caps); },
    [](void *, wl_seat *, const char *) {},
};

// A keymap comes as an open descriptor that the receiver owns. Nothing here translates keys, so it
// is closed unread; otherwise every keymap event would leak one.
const wl_keyboard_listener Connection::KeyboardListener = {
    [](void *, wl_keyboard *, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); },
    [](void *data, wl_keyboard *, std::uint32_t serial, wl_surface *, wl_array *) {
        self(data)->inputSerial(serial);
    },
    [](void *, wl_keyboard *, std::uint32_t, wl_surface *) {},
    [](void *data, wl_keyboard *, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t) {
        self(data)->inputSerial(serial);
    },
    [](void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void *, wl_keyboard *, std::int32_t, std::int32_t) {},
};

// Entering and pressing or releasing a button pass their serial on, for taking ownership later.
// Motion and scrolling carry none, and that of a leave is ignored.
const wl_pointer_listener Connection::PointerListener = {
    [](void *data, wl_pointer *, std::uint32_t serial, wl_surface *, wl_fixed_t, wl_fixed_t) {
        self(data)->inputSerial(serial);
    },
    [](void *, wl_pointer *, std::uint32_t, wl_surface *) {},
    [](void *, wl_pointer *, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void *data, wl_pointer *, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t) {
        self(data)->inputSerial(serial);
    },
    [](void *, wl_pointer *, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void *, wl_pointer *) {},
    [](void *, wl_pointer *, std::uint32_t) {},
    [](void *, wl_pointer *, std::uint32_t, std::uint32_t) {},
    [](void *, wl_pointer *, std::uint32_t, std::int32_t) {},
    nullptr, // axis_value120: not in the version we bind
#if WAYLAND_VERSION_MAJOR > 1 || WAYLAND_VERSION_MINOR >= 22
    nullptr, // axis_relative_direction (libwayland 1.22 on): not in the version we bind
#endif
};

// Only a finger going down reports its serial; the one that comes with lifting it is dropped.
const wl_touch_listener Connection::TouchListener = {
    [](void *data, wl_touch *, std::uint32_t serial, std::uint32_t, wl_surface *, std::int32_t, wl_fixed_t,
       wl_fixed_t) { self(data)->inputSerial(serial); },
    [](void *, wl_touch *, std::uint32_t, std::uint32_t, std::int32_t) {},
    [](void *, wl_touch *, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    [](void *, wl_touch *) {},
    [](void *, wl_touch *) {},
    nullptr, // shape and orientation: not in the version we bind
    nullptr,
};

const wl_data_offer_listener Connection::OfferListener = {
    [](void *data, wl_data_offer *offer, const char *mime) { self(data)->typeOffered(offer, mime); },
    [](void *, wl_data_offer *, std::uint32_t) {},
    [](void *, wl_data_offer *, std::uint32_t) {},
};

const wl_data_device_listener Connection::DeviceListener = {
    [](void *data, wl_data_device *, wl_data_offer *offer) {
        // The compositor lists an offer's types right after introducing it, so the listener must
        // be attached inside this handler, or those events would be lost.
        wl_data_offer_add_listener(offer, &OfferListener, data);
        // This event precedes both a drag and a new clipboard content without saying which, so the
        // offer is first entered as the clipboard's; dragEntered() or selection() later tells its
        // use.
        self(data)->offered(offer, Which::Clipboard);
    },
    [](void *data, wl_data_device *, std::uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t,
       wl_data_offer *offer) { self(data)->dragEntered(offer); },
    [](void *data, wl_data_device *) { self(data)->dragLeft(); },
    [](void *, wl_data_device *, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void *data, wl_data_device *) { self(data)->dropped(); },
    [](void *data, wl_data_device *, wl_data_offer *offer) {
        // The offer is null when the clipboard holds nothing, and is passed on like that.
        self(data)->selection(Which::Clipboard, offer);
    },
};

// Only a request for the bytes and the loss of ownership are handled; the empty entries are
// feedback for the source of a drag.
const wl_data_source_listener Connection::SourceListener = {
    [](void *, wl_data_source *, const char *) {},
    [](void *data, wl_data_source *source, const char *mime, std::int32_t fd) {
        // The descriptor comes open with the event and belongs to the receiver; it is not closed
        // here, so it goes to send() still open.
        self(data)->send(source, mime, fd);
    },
    [](void *data, wl_data_source *source) { self(data)->cancelled(source); },
    [](void *, wl_data_source *) {},
    [](void *, wl_data_source *) {},
    [](void *, wl_data_source *, std::uint32_t) {},
};

const zwp_primary_selection_offer_v1_listener Connection::PrimaryOfferListener = {
    [](void *data, zwp_primary_selection_offer_v1 *offer, const char *mime) {
        self(data)->typeOffered(offer, mime);
    },
};

const zwp_primary_selection_device_v1_listener Connection::PrimaryDeviceListener = {
    [](void *data, zwp_primary_selection_device_v1 *, zwp_primary_selection_offer_v1 *offer) {
        // The listener goes on first here too, for the same reason. These offers never serve a
        // drag, so the kind is already certain.
        zwp_primary_selection_offer_v1_add_listener(offer, &PrimaryOfferListener, data);
        self(data)->offered(offer, Which::Primary);
    },
    [](void *data, zwp_primary_selection_device_v1 *, zwp_primary_selection_offer_v1 *offer) {
        self(data)->selection(Which::Primary, offer);
    },
};

const zwp_primary_selection_source_v1_listener Connection::PrimarySourceListener = {
    [](void *data, zwp_primary_selection_source_v1 *source, const char *mime, std::int32_t fd) {
        self(data)->send(source, mime, fd);
    },
    [](void *data, zwp_primary_selection_source_v1 *source) { self(data)->cancelled(source); },
};

namespace {

// Guards the two variables below. It is held all through start() and stop() and is not recursive,
// so nothing they run on the same thread may call back into this file's functions.
std::mutex instanceMutex;
std::unique_ptr<Connection> instance;
// Empty until the first start(), then its result for good. stop() leaves it alone, so a start()
// after stop() makes no new connection and still gives the first answer; available() tells the
// present state.
std::optional<bool> started;

// Every function below goes through this lookup, so a connection that has stopped working looks
// the same to them as one never started.
Connection *connection()
{
    std::lock_guard lock(instanceMutex);
    return instance && instance->working() ? instance.get() : nullptr;
}

} // namespace

bool start(wl_display *display)
{
    std::lock_guard lock(instanceMutex);
    if (started)
        return *started;
    // The assignment fills the optional with false rather than emptying it, so a null display
    // settles the answer for later calls as well.
    if (!display)
        return *(started = false);
    instance = std::make_unique<Connection>(display);
    started = instance->start();
    // A connection that failed to start is destroyed at once, which makes connection() give null
    // from then on.
    if (!*started)
        instance.reset();
    return *started;
}

bool available()
{
    return connection() != nullptr;
}

void stop()
{
    std::lock_guard lock(instanceMutex);
    instance.reset();
}

bool own(Which which, std::shared_ptr<const ByteSource> bytes, std::size_t from, std::size_t to)
{
    Connection *c = connection();
    // Without a connection the right side is not evaluated: the bytes are not moved into an Offer,
    // and the answer is false.
    return c && c->own(which, Offer{std::move(bytes), from, to});
}

bool hasText(Which which)
{
    Connection *c = connection();
    return c && c->hasText(which);
}

std::unique_ptr<BackgroundRead> startReading(Which which)
{
    Connection *c = connection();
    return c ? c->startReading(which) : nullptr;
}

namespace {

// Holds no state: each call looks the connection up again, so a route made earlier answers false
// or null once stop() has run.
class Route final : public ClipboardRoute
{
public:
    bool own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to) override
    {
        // The qualified name is needed: a plain own() would find this member and call itself
        // without end. The same goes for the two calls below.
        return WaylandSelection::own(which, std::move(source), from, to);
    }
    std::unique_ptr<BackgroundRead> startReading(Which which) override
    {
        return WaylandSelection::startReading(which);
    }
    bool hasText(Which which) override { return WaylandSelection::hasText(which); }
    bool hasPrimary() const override { return true; }
    std::chrono::milliseconds silenceLimit() const override { return SilenceLimit; }
};

} // namespace

std::unique_ptr<ClipboardRoute> route()
{
    return available() ? std::make_unique<Route>() : nullptr;
}

void setIdleLimit(std::chrono::milliseconds limit)
{
    // Without a working connection the limit is dropped, not remembered, so it has to be set after
    // start().
    if (Connection *c = connection())
        c->setIdleLimit(limit);
}

} // namespace WaylandSelection
