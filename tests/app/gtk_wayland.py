#!/usr/bin/python3
"""A GTK 3 program on Wayland, the other side of Zerone's clipboard tests. On Wayland only a focused window
may set or read the clipboard, so it shows a small window first.
  gtk_wayland.py copy FILE   copies the UTF-8 text of FILE once focused, says "copied", hides its window
                             (the focus goes back) and serves the clipboard until it is ended
  gtk_wayland.py read        once focused, prints the clipboard's text (UTF-8) and ends
  gtk_wayland.py drag FILE   fills the screen with a place to drag the UTF-8 text of FILE from; says "ready"
                             once focused and "dragging" once a drag has begun"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

mode = sys.argv[1]
window = Gtk.Window(title="gtk_wayland")
window.set_default_size(100, 50)
clipboard = Gtk.Clipboard.get_default(window.get_display())
done = False


def focused(*_):
    global done
    if done:
        return False
    done = True
    if mode == "drag":
        print("ready", flush=True)
    elif mode == "copy":
        with open(sys.argv[2], encoding="utf-8") as f:
            clipboard.set_text(f.read(), -1)
        print("copied", flush=True)
        window.hide()
    else:
        def got(_, text):
            sys.stdout.buffer.write((text or "").encode("utf-8"))
            sys.stdout.flush()
            Gtk.main_quit()

        clipboard.request_text(got)
    return False


if mode == "drag":
    with open(sys.argv[2], encoding="utf-8") as f:
        dragged = f.read()
    source = Gtk.EventBox()
    source.add(Gtk.Label(label="drag from here"))
    source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    source.drag_source_add_text_targets()
    source.connect("drag-begin", lambda *_: print("dragging", flush=True))
    source.connect("drag-data-get", lambda _w, _c, data, *_: data.set_text(dragged, -1))
    window.add(source)

window.connect("notify::is-active", lambda *_: window.is_active() and focused())
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
