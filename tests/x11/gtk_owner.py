#!/usr/bin/python3
"""A GTK 3 program that puts its first argument (UTF-8) on the clipboard and serves it until killed.
Prints "ready" once it owns the clipboard. The selection tests ask it what they ask Zerone."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

text = sys.argv[1]
clipboard = Gtk.Clipboard.get_default(Gtk.Window().get_display())
clipboard.set_text(text, -1)
clipboard.store  # nothing kept at exit: the test ends us


def ready():
    print("ready", flush=True)
    return False


GLib.idle_add(ready)
Gtk.main()
