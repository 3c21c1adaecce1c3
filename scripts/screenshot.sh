#!/usr/bin/env bash
# Takes a screenshot of Zerone's window under a private Xvfb server.
# Usage: scripts/screenshot.sh OUTPUT.png [program] [-- xdotool steps run before the shot]
set -euo pipefail
out=$1
program=${2:-build/release/zerone}
shift $(( $# >= 2 ? 2 : 1 ))
[[ "${1:-}" == "--" ]] && shift
source "$(dirname "$0")/x11.sh"
xvfb=
app=
trap 'kill $app $xvfb 2> /dev/null || true' EXIT
start_xvfb 1024x600 /dev/null
"$program" &
app=$!
wait_for_window '^Zerone'
if [[ $# -gt 0 ]]; then "$@"; sleep 0.5; fi
import -window "$win" "$out"
