#!/usr/bin/python3
"""A GTK 3 program on Wayland, the other side of Zerone's clipboard tests. On Wayland only a focused window
may set or read the clipboard, so it shows a small window first.
  gtk_wayland.py copy FILE   copies the UTF-8 text of FILE once focused, says "copied", hides its window
                             (the focus goes back) and serves the clipboard until it is ended
  gtk_wayland.py read        once focused, prints the clipboard's text (UTF-8) and ends"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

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
    if mode == "copy":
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


window.connect("notify::is-active", lambda *_: window.is_active() and focused())
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
