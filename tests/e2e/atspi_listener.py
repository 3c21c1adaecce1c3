#!/usr/bin/python3
# A screen reader's ears, as Orca has them: announces a screen reader on the accessibility bus, registers
# for text, caret and selection events, and writes one line per event heard to standard output until it
# is killed. Prints "ready" once registered.
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
    "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
    GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
    None, Gio.DBusCallFlags.NONE, 5000, None)


def heard(event):
    print(f"{event.type} {event.detail1} {event.detail2}", flush=True)


listener = Atspi.EventListener.new(heard)
for kind in ("object:text-changed", "object:text-caret-moved", "object:text-selection-changed"):
    listener.register(kind)
print("ready", flush=True)
Atspi.event_main()
