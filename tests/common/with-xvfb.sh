#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb and a session bus of its own, as a desktop session has
# (Qt's screen reader bridge connects to it when a window sets its first caption); Xvfb, the bus and
# everything the command started end with it.
set -euo pipefail
source "$(dirname "$0")/session.sh"
own_session "$@"
source "$(dirname "$0")/../../scripts/x11.sh"
log=$(mktemp)
work=$(mktemp -d)
xvfb=
bus=
trap 'end_session; stop_session_bus; rm -rf "$log" "$work"' EXIT
start_xvfb 640x480 "$log" || { cat "$log"; exit 1; }
start_session_bus "$work"
"$@"
