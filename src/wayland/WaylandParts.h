#pragma once
// What the Wayland clipboard's parts share: the types we offer and read, what we serve and what others
// offer us, and proxies that destroy themselves, as the xcb replies of the X11 clipboard free themselves
// (XcbParts.h). Internal to this folder.

#include "ByteSource.h"
#include "ClipboardRoute.h"
#include "ClipboardText.h"
#include "wayland-primary-selection-unstable-v1-client-protocol.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <wayland-client.h>

// How each kind of proxy we keep is let go of: the data device is released (the compositor forgets it);
// the others are destroyed.
struct ProxyDeleter
{
    void operator()(wl_event_queue *queue) const { wl_event_queue_destroy(queue); }
    void operator()(wl_display *wrapper) const { wl_proxy_wrapper_destroy(wrapper); }
    void operator()(wl_registry *registry) const { wl_registry_destroy(registry); }
    void operator()(wl_seat *seat) const { wl_seat_destroy(seat); }
    void operator()(wl_data_device_manager *manager) const { wl_data_device_manager_destroy(manager); }
    void operator()(wl_data_device *device) const { wl_data_device_release(device); }
    void operator()(zwp_primary_selection_device_manager_v1 *manager) const
    {
        zwp_primary_selection_device_manager_v1_destroy(manager);
    }
    void operator()(zwp_primary_selection_device_v1 *device) const
    {
        zwp_primary_selection_device_v1_destroy(device);
    }
};

// A proxy of ours, let go of when its owner goes or reset() is called.
template <class T> using Proxy = std::unique_ptr<T, ProxyDeleter>;

namespace WaylandSelection {

using Which = ClipboardRoute::Which;
using namespace std::chrono_literals;

// A read gives the owner this long for its first byte, and for each one after: an owner that answers at all
// starts writing into the pipe within a fraction of a second, even one that makes its text first (GTK and
// Qt make hundreds of megabytes in less), so this much silence means it is stopped or hung, not slow.
inline constexpr std::chrono::milliseconds SilenceLimit = 4s;
inline constexpr const char *BytesMime = ZeroneBytesType;

// What we offer, and the encoding of each type, both ways: the names GTK and Qt use, and X11's names, which
// programs bridged from X11 ask for.
struct TextType
{
    const char *mime;
    ClipboardText::Encoding encoding;
};
inline constexpr TextType Types[] = {
    {"text/plain;charset=utf-8", ClipboardText::Encoding::Utf8},
    {"UTF8_STRING", ClipboardText::Encoding::Utf8},
    {"text/plain", ClipboardText::Encoding::Utf8},
    {"STRING", ClipboardText::Encoding::Latin1},
    {"TEXT", ClipboardText::Encoding::Utf8},
    {BytesMime, ClipboardText::Encoding::Bytes},
};
inline const TextType *typeNamed(std::string_view mime)
{
    const auto found =
        std::find_if(std::begin(Types), std::end(Types), [&](const TextType &t) { return mime == t.mime; });
    return found == std::end(Types) ? nullptr : found;
}
// What we read, best first: our bytes, UTF-8 under either name, Latin-1, then what has no charset.
inline constexpr const char *ReadOrder[] = {BytesMime, "UTF8_STRING", "text/plain;charset=utf-8",
                                            "STRING",  "TEXT",        "text/plain"};

// Bytes [from, to) of a source that we serve.
struct Offer
{
    std::shared_ptr<const ByteSource> bytes;
    std::size_t from = 0, to = 0;
};

// An offer another program (or we) made: the types it lists.
struct Incoming
{
    Which which; // the device that made it: the clipboard's (selections and drags) or the primary selection's
    std::vector<std::string> types;
    bool ours = false; // the offer of our own source, just set
};

// A source of ours, and the selection it is for.
struct Source
{
    Which which;
    Offer offer;
};

} // namespace WaylandSelection
