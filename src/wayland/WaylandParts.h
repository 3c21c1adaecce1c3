#pragma once
// What the Wayland clipboard's parts share: proxies that destroy themselves, as the xcb replies of the X11
// clipboard free themselves (XcbParts.h). Internal to this folder.

#include <memory>
#include <wayland-client.h>

// The function that lets go of a proxy, called once by its owner.
template <class T, void (*Destroy)(T *)> struct ProxyDeleter
{
    void operator()(T *proxy) const { Destroy(proxy); }
};

// A proxy of ours, destroyed (or released) when its owner goes or reset() is called.
template <class T, void (*Destroy)(T *)> using Proxy = std::unique_ptr<T, ProxyDeleter<T, Destroy>>;

inline void destroyWrapper(wl_display *wrapper)
{
    wl_proxy_wrapper_destroy(wrapper);
}
