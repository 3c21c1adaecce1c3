#!/usr/bin/env bash
# The Windows build under Wine against plain Qt 6 programs built the same way, in a private Xvfb:
#  - start-up (warm: one Wine server kept running), until the window is first painted: zerone.exe, a Qt window
#    with the same controls, an empty Qt window; what Wine and Qt cost, and what is ours;
#  - the clipboard with big data, paired runs: MB megabytes of text that xclip holds are pasted (the longest
#    time the window left the window manager's ping unanswered), then copied, and xclip reads them back
#    (time and whether it got them exactly); the program's peak memory. The plain window's Paste reads
#    Qt's clipboard into memory and its Copy puts it back, with no text area in between.
# Needs the Windows build with its zip (./dev.sh windows) and the Linux optimised build (bench_startup).
# Usage: bench/windows.sh [MB] [clipboard runs] [start-up runs]
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
mb=${1:-10}
runs=${2:-2}
startup_runs=${3:-9}
zip=$(ls build/windows/zerone-*-win64.zip 2> /dev/null | head -1)
[[ -f "$zip" ]] || { echo "no Windows zip in build/windows: run ./dev.sh windows first" >&2; exit 1; }
[[ -x build/release/bench/bench_startup ]] || cmake --build --preset release --target bench_startup > /dev/null
source tests/windows/drive.sh
(cd "$work" && cmake -E tar xf "$here/$zip")
exe=$(find "$work" -name zerone.exe)
folder=$(dirname "$exe")
cp build/windows/bench/plain_window.exe build/windows/bench/empty_window.exe "$folder"
start_xvfb 1280x1024 "$work/xvfb.log" || fail "Xvfb did not start"
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p # stays until killed at exit: every start below is a warm one
/usr/lib/wine/wine64 wineboot --init > /dev/null 2>&1
now_ms() { echo $(($(date +%s%N) / 1000000)); }

step "start-up under Wine, $startup_runs paired runs"
for program in zerone plain_window empty_window; do
    printf '#!/bin/sh\nunset QT_QPA_PLATFORM\nexec /usr/lib/wine/wine64 %q "$@"\n' "$folder/$program.exe" \
        > "$work/$program"
    chmod +x "$work/$program"
done
build/release/bench/bench_startup "$startup_runs" "$work/zerone" "$work/plain_window" "$work/empty_window" \
    "$work/plain_window --zerone-fonts" | sed 's/^start-up/start-up under Wine/'

# Text without line breaks (Wine's bridge turns CR LF into LF for X programs), MB megabytes.
python3 -c '
import sys
line = bytes(range(32, 127))
size = int(sys.argv[1]) << 20
sys.stdout.buffer.write((line * (size // len(line) + 1))[:size])' "$mb" > "$work/text"
expected=$(sha256sum < "$work/text")

# One run: starts EXE (window TITLE), pastes the text that xclip holds while pinging the window, copies it
# with COPY (a command), and times xclip's read. Prints: stall ms, read ms or "failed", peak MB.
paired_run() {
    local exe=$1 title=$2 copy=$3 holder stall got read_ms peak
    start_program "$exe" "$work/program.log" "$title"
    # xclip in the foreground, until the program takes the clipboard over; `holder` is its process.
    xclip -quiet -selection clipboard -i "$work/text" > /dev/null 2>&1 &
    holder=$!
    local k
    for k in $(seq 100); do
        timeout 5 xclip -selection clipboard -o > /dev/null 2>&1 && break
        sleep 0.1
    done
    ((k < 100)) || fail "xclip does not hold the text"
    click "${clear_btn[@]}"
    click "${paste_btn[@]}"
    stall=$(/usr/bin/python3 tests/windows/ping.py "$win" 12) || fail "the window takes no ping"
    # Copy until the program owns the clipboard (xclip ends when it loses it).
    for _ in $(seq 120); do
        kill -0 "$holder" 2> /dev/null || break
        $copy
        for _ in $(seq 20); do kill -0 "$holder" 2> /dev/null || break; sleep 0.1; done
    done
    kill "$holder" 2> /dev/null && fail "$(basename "$exe") never took the clipboard"
    local start
    start=$(now_ms)
    got=$(timeout 300 xclip -selection clipboard -o 2> /dev/null | sha256sum)
    read_ms=$(($(now_ms) - start))
    [[ "$got" == "$expected" ]] || read_ms="failed after $read_ms"
    peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$app/status" 2> /dev/null || echo 0)
    echo "$stall|$read_ms|$peak"
    xdotool key --window "$win" alt+c
    for _ in $(seq 600); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$app" 2> /dev/null || true
    wait "$app" 2> /dev/null || true
}
zerone_copy() {
    click "${input_area[@]}"
    xdotool key ctrl+a ctrl+c
}
plain_copy() { click "${copy_btn[@]}"; }

step "the clipboard with $mb MB of text, $runs paired runs"
declare -a ours theirs
for ((i = 0; i < runs; i++)); do
    ours+=("$(paired_run "$exe" '^Zerone 0\.1$' zerone_copy)")
    theirs+=("$(paired_run "$folder/plain_window.exe" '^Plain Qt window$' plain_copy)")
done
report() {
    local name=$1 run stall read peak
    shift
    for run in "$@"; do
        IFS='|' read -r stall read peak <<< "$run"
        printf '  %-28s paste: longest unanswered ping %6s ms   copy: xclip read %s MB in %s ms   peak %s MB\n' \
            "$name" "$stall" "$mb" "$read" "$peak"
    done
}
echo "the clipboard under Wine, $mb MB of text:"
report zerone.exe "${ours[@]}"
report "a plain Qt 6 program" "${theirs[@]}"
