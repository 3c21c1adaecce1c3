#!/usr/bin/env bash
# What a blind user hears: Orca against the real program, in a private X server with a session bus of its own
# (the accessibility bus starts on it when Orca asks for it). The steps are in screenreader.py.
# Usage: screenreader.sh PATH_TO_ZERONE (KEEP=1 keeps the work folder with Orca's log and says where)
set -euo pipefail
zerone=$1
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x11.sh"
xvfb=
bus=
cleanup() {
    stop_session_bus
    [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null || true
    if [[ -n "${KEEP:-}" ]]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
start_xvfb 1280x800 "$work/xvfb.log" || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
start_session_bus "$work" # the accessibility bus and registry start on it and end with it
# Orca keeps its settings and its own files here, never in the user's home.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
/usr/bin/python3 "$(dirname "$0")/screenreader.py" "$zerone" "$work"
