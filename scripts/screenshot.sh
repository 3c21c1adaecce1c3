#!/usr/bin/env bash
# Takes a screenshot of Zerone's window under a private Xvfb server.
# Usage: scripts/screenshot.sh OUTPUT.png [program] [-- xdotool steps run before the shot]
set -euo pipefail
out=$1
program=${2:-build/release/zerone}
shift $(( $# >= 2 ? 2 : 1 ))
[[ "${1:-}" == "--" ]] && shift
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3> "$displayfile" > /dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $xvfb 2> /dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$displayfile")
"$program" &
app=$!
win=
for _ in $(seq 100); do
    win=$(xdotool search --sync --onlyvisible --name '^Zerone' 2> /dev/null | head -1) && [[ -n "$win" ]] && break
    sleep 0.1
done
sleep 0.5
if [[ $# -gt 0 ]]; then "$@"; sleep 0.5; fi
import -window "$win" "$out"
