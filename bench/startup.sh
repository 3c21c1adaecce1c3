#!/usr/bin/env bash
# Start-up of the real program against a Qt window with the same controls and an empty one, paired runs in a
# private X server with a session bus of its own (as every desktop session has: without one, each Qt program
# first tries to start one), until each window is first painted.
# Usage: bench/startup.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source scripts/x11.sh
work=$(mktemp -d)
xvfb=
trap 'stop_session_bus; kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
start_xvfb 640x480 "$work/xvfb.log" || { cat "$work/xvfb.log"; exit 1; }
start_session_bus "$work"
"$build/bench/bench_startup" "${2:-15}" "$build/zerone" "$build/bench/plain_window" "$build/bench/empty_window" \
    "$build/bench/plain_window --zerone-fonts"
