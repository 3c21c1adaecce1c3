#!/usr/bin/env bash
# Screenshots of the window in every delivered language, for the README: docs/zerone-<language>.png.
# Usage: scripts/screenshots.sh [program]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/zerone}
declare -A prefix=([English]=Eng [Deutsch]=D [Français]=F [Español]=Esp [Italiano]=I [Português]=P [Nederlands]=N)
for language in "${!prefix[@]}"; do
    ascii=$(printf '%s' "$language" | iconv -f UTF-8 -t ASCII//TRANSLIT | tr -d "'\`^~\"")
    scripts/screenshot.sh "docs/zerone-$ascii.png" "$program" -- bash -c '
        w=$(xdotool search --onlyvisible --name "^Zerone" | head -1)
        xdotool windowfocus --sync "$w"
        xdotool mousemove --window "$w" 188 294 click 1; sleep 0.3; xdotool key Escape; sleep 0.2
        xdotool type --delay 40 "'"${prefix[$language]}"'"; sleep 0.5
        xdotool mousemove --window "$w" 112 36 click 1; sleep 0.3; xdotool key Home Return; sleep 0.2
        xdotool mousemove --window "$w" 141 256 click 1; sleep 0.2
        xdotool mousemove --window "$w" 124 139 click 1; xdotool type --delay 20 "Hi"
        xdotool mousemove --window "$w" 221 256 click 1; sleep 0.3'
done
