#!/usr/bin/python3
"""A GTK 3 program that copies the text of a file (UTF-8) and ends after a while, handing the clipboard to
the desktop's clipboard manager at exit as every GTK program does. The clipboard managers' test compares
what survives of its copy with what survives of Zerone's.
Usage: gtk_copy.py FILE MILLISECONDS"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

with open(sys.argv[1], encoding="utf-8") as f:
    Gtk.Clipboard.get_default(Gtk.Window().get_display()).set_text(f.read(), -1)
GLib.timeout_add(int(sys.argv[2]), Gtk.main_quit)
Gtk.main()  # the outermost loop's end hands the clipboard over
