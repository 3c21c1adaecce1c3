#!/usr/bin/env bash
# The real program's start-up as a desktop session has it: a private X server and a session bus of its own,
# to which the program connects on a thread of its own while the window loads its fonts, Qt's screen reader
# bridge then taking that connection from the window's thread. The window shows, Alt+C closes it, and the
# program ends cleanly (under a sanitizer: with nothing reported, which would make its exit status 66).
# Usage: startup_bus.sh PATH_TO_ZERONE
set -euo pipefail
zerone=$1
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x11.sh"
xvfb=
bus=
app=
trap '[[ -n "$app" ]] && kill "$app" 2> /dev/null; stop_session_bus; [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
start_xvfb 1280x800 "$work/xvfb.log" || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start" >&2; exit 1; }
start_session_bus "$work"
"$zerone" > "$work/zerone.log" 2>&1 &
app=$!
wait_for_window
[[ -n "$win" ]] || { cat "$work/zerone.log"; echo "FAIL: no window" >&2; exit 1; }
xdotool windowfocus --sync "$win" key alt+c
status=0
wait "$app" || status=$?
app=
cat "$work/zerone.log"
[[ $status -eq 0 ]] || { echo "FAIL: the program ended with status $status" >&2; exit 1; }
echo "started on the session bus and closed"
