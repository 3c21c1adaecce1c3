#!/usr/bin/env bash
# Copy pressed while another program reads a large copy of text beyond ASCII (bench_copy): in a private X
# server with the real window on X11, then under a private headless sway with the window on Wayland and
# wl-paste as the reader.
# Usage: bench/copy.sh [build folder] [MB of text]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
mb=${2:-300}
source scripts/x11.sh
work=$(mktemp -d)
xvfb=
trap 'kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
start_xvfb 1280x800 "$work/xvfb.log" || { cat "$work/xvfb.log"; exit 1; }
QT_QPA_PLATFORM=xcb "$build/bench/bench_copy" "$(realpath "$build")/bench/clipboard_reader" "$mb"
kill "$xvfb"; wait "$xvfb" 2> /dev/null || true; xvfb=
tests/common/with-sway.sh env QT_QPA_PLATFORM=wayland "$build/bench/bench_copy" \
    "$(realpath "$build")/bench/clipboard_reader" "$mb"
