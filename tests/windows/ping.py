#!/usr/bin/python3
# Whether a window keeps answering: sends it the window manager's ping (_NET_WM_PING) every 50 ms for
# SECONDS (or until it is sent SIGTERM) and prints the longest time, in milliseconds, that a ping went without
# its answer. A program whose window thread is busy answers nothing until it is free again.
# Usage: ping.py WINDOW_ID SECONDS
import signal
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

window_id, seconds = int(sys.argv[1], 0), float(sys.argv[2])
d = display.Display()
root = d.screen().root
root.change_attributes(event_mask=X.SubstructureNotifyMask)  # answers come to the root window
window = d.create_resource_object("window", window_id)
protocols, ping = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("_NET_WM_PING")
if ping not in (window.get_wm_protocols() or []):
    sys.exit("the window takes no ping")

sent = {}  # stamp -> when it went
longest = 0.0
serial = 1
end = time.monotonic() + seconds


def stop_sending(*_):
    global end
    end = min(end, time.monotonic())


signal.signal(signal.SIGTERM, stop_sending)
while time.monotonic() < end or sent:
    now = time.monotonic()
    if now < end:
        sent[serial] = now
        message = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [ping, serial, window_id, 0, 0]))
        window.send_event(message)
        d.flush()
        serial += 1
    elif now > end + 30:
        break  # never answered
    deadline = time.monotonic() + 0.05
    while time.monotonic() < deadline:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.ClientMessage and e.client_type == protocols and e.data[1][0] == ping:
                stamp = e.data[1][1]
                if stamp in sent:
                    longest = max(longest, time.monotonic() - sent.pop(stamp))
        time.sleep(0.005)
for stamp in sent:  # unanswered at the end
    longest = max(longest, time.monotonic() - sent[stamp])
print(int(longest * 1000))
