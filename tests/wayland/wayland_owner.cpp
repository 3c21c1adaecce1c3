// A Wayland clipboard owner that misbehaves in one way, for the tests of a paste: it shows a small window
// (a compositor lets only a focused client take the clipboard), takes the clipboard with the text of a file
// as UTF-8, hides the window, says "owned" on stdout, and answers every request as its mode says, until it
// is killed:
//   stalls N   sends the first N bytes, and once the reader has taken them and a second has passed without
//              a word more (an owner stopped in the middle), says "stalled" on stdout; the pipe stays open
//   quits N    as stalls, then closes the pipe and ends at once
//   whole      sends everything and closes the pipe, as a sound owner does
// Usage: wayland_owner MODE FILE [N]
#include "wayland-xdg-shell-client-protocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

struct Owner
{
    std::string mode, text;
    std::size_t part = 0;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *shell = nullptr;
    wl_seat *seat = nullptr;
    wl_data_device_manager *manager = nullptr;
    wl_data_device *device = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    wl_data_source *source = nullptr;
    std::uint32_t serial = 0;
    bool configured = false;
    std::vector<int> held; // pipes kept open
};

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void send(void *data, wl_data_source *, const char *, int32_t fd)
{
    auto *o = static_cast<Owner *>(data);
    if (o->mode == "stalls" || o->mode == "quits") {
        writeAll(fd, o->text.data(), std::min(o->part, o->text.size()));
        o->held.push_back(fd);
        for (int left = 1; left > 0; usleep(1000))
            ioctl(fd, FIONREAD, &left);
        sleep(1);
        std::cout << "stalled" << std::endl;
        if (o->mode == "quits") {
            ::close(fd);
            _exit(0);
        }
        return;
    }
    writeAll(fd, o->text.data(), o->text.size());
    ::close(fd);
}

const wl_data_source_listener sourceListener = {
    [](void *, wl_data_source *, const char *) {},
    send,
    [](void *, wl_data_source *) { std::exit(0); }, // another owner took over
    [](void *, wl_data_source *) {},
    [](void *, wl_data_source *) {},
    [](void *, wl_data_source *, std::uint32_t) {},
};

const wl_keyboard_listener keyboardListener = {
    [](void *, wl_keyboard *, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); },
    [](void *data, wl_keyboard *, std::uint32_t serial, wl_surface *, wl_array *) {
        static_cast<Owner *>(data)->serial = serial;
    },
    [](void *, wl_keyboard *, std::uint32_t, wl_surface *) {},
    [](void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void *, wl_keyboard *, std::int32_t, std::int32_t) {},
};

const xdg_wm_base_listener shellListener = {
    [](void *, xdg_wm_base *shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

const xdg_surface_listener shellSurfaceListener = {
    [](void *data, xdg_surface *surface, std::uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        static_cast<Owner *>(data)->configured = true;
    },
};

const xdg_toplevel_listener toplevelListener = {
    [](void *, xdg_toplevel *, std::int32_t, std::int32_t, wl_array *) {},
    [](void *, xdg_toplevel *) {},
    nullptr, // configure_bounds and wm_capabilities: not in the version we bind
    nullptr,
};

const wl_registry_listener registryListener = {
    [](void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t) {
        auto *o = static_cast<Owner *>(data);
        const auto bind = [&](const wl_interface *type, std::uint32_t version) {
            return wl_registry_bind(registry, name, type, version);
        };
        if (!std::strcmp(interface, wl_compositor_interface.name))
            o->compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
        else if (!std::strcmp(interface, wl_shm_interface.name))
            o->shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
        else if (!std::strcmp(interface, xdg_wm_base_interface.name))
            o->shell = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 1));
        else if (!std::strcmp(interface, wl_seat_interface.name) && !o->seat)
            o->seat = static_cast<wl_seat *>(bind(&wl_seat_interface, 1));
        else if (!std::strcmp(interface, wl_data_device_manager_interface.name))
            o->manager = static_cast<wl_data_device_manager *>(bind(&wl_data_device_manager_interface, 3));
    },
    [](void *, wl_registry *, std::uint32_t) {},
};

// A buffer of one colour for the window.
wl_buffer *buffer(wl_shm *shm, int width, int height)
{
    const int stride = width * 4, size = stride * height;
    const int fd = memfd_create("owner", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void *pixels = mmap(nullptr, std::size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return nullptr;
    std::memset(pixels, 0x80, std::size_t(size));
    munmap(pixels, std::size_t(size));
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer *b = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    Owner o;
    o.mode = argv[1];
    std::ifstream file(argv[2], std::ios::binary);
    o.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    o.part = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : o.text.size();

    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return 2;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &o);
    wl_display_roundtrip(display);
    if (!o.compositor || !o.shm || !o.shell || !o.seat || !o.manager)
        return 2;
    xdg_wm_base_add_listener(o.shell, &shellListener, &o);
    wl_keyboard_add_listener(wl_seat_get_keyboard(o.seat), &keyboardListener, &o);
    o.device = wl_data_device_manager_get_data_device(o.manager, o.seat);

    o.surface = wl_compositor_create_surface(o.compositor);
    o.shellSurface = xdg_wm_base_get_xdg_surface(o.shell, o.surface);
    xdg_surface_add_listener(o.shellSurface, &shellSurfaceListener, &o);
    o.toplevel = xdg_surface_get_toplevel(o.shellSurface);
    xdg_toplevel_add_listener(o.toplevel, &toplevelListener, &o);
    xdg_toplevel_set_title(o.toplevel, "owner");
    wl_surface_commit(o.surface);
    while (!o.configured)
        if (wl_display_dispatch(display) < 0)
            return 2;
    wl_surface_attach(o.surface, buffer(o.shm, 32, 32), 0, 0);
    wl_surface_commit(o.surface);
    while (o.serial == 0) // the keyboard's focus comes to the new window
        if (wl_display_dispatch(display) < 0)
            return 2;

    o.source = wl_data_device_manager_create_data_source(o.manager);
    wl_data_source_add_listener(o.source, &sourceListener, &o);
    wl_data_source_offer(o.source, "text/plain;charset=utf-8");
    wl_data_device_set_selection(o.device, o.source, o.serial);
    wl_display_roundtrip(display);
    // The window goes: the focus returns to where it was.
    xdg_toplevel_destroy(o.toplevel);
    xdg_surface_destroy(o.shellSurface);
    wl_surface_destroy(o.surface);
    wl_display_roundtrip(display);
    std::cout << "owned" << std::endl;
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
