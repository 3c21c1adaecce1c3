#!/usr/bin/env bash
# Big data through the Windows clipboard, under Wine in a private Xvfb: 6.25 MB of text that another program
# (xclip) holds is pasted into zerone.exe, converted, and its 50 MB of digits copied; xclip reads them back
# exactly through Wine's clipboard. Then 50 MB of text is pasted while the window keeps answering the window
# manager's ping. Prints how long the paste and the read took, the longest the window went without
# answering, and the program's peak memory; then the program closes promptly.
# Usage: bigclipboard.sh ZIP
set -euo pipefail
zip=$(realpath "$1")
source "$(dirname "$0")/drive.sh"
(cd "$work" && cmake -E tar xf "$zip")
exe=$(find "$work" -name zerone.exe)
start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Text of every printable ASCII character, in lines of 78 and CR LF, 6.25 MB; its digits, 50 MB.
python3 -c '
import sys
line = bytes(range(32, 127))[:78] + b"\r\n"
sys.stdout.buffer.write((line * (6_553_600 // len(line) + 1))[:6_553_600])' > "$work/text"
basenc --base2msbf -w0 "$work/text" > "$work/digits"
expected=$(sha256sum < "$work/digits")

start_program "$exe" "$work/zerone.log"
step "paste of 6.25 MB that xclip holds"
xclip -selection clipboard -i "$work/text" > /dev/null 2>&1
click "${clear_btn[@]}"
start=$(now_ms)
click "${paste_btn[@]}"
# The paste comes in the background; Convert and Copy until xclip reads the digits of the whole text.
step "Convert and Copy; xclip reads the 50 MB of digits"
got=
for _ in $(seq 20); do
    click "${convert_btn[@]}"
    click "${copy_btn[@]}"
    read_start=$(now_ms)
    got=$(timeout 120 xclip -selection clipboard -o 2> /dev/null | sha256sum)
    read_ms=$(($(now_ms) - read_start))
    [[ "$got" == "$expected" ]] && break
    sleep 0.5
done
[[ "$got" == "$expected" ]] || fail "xclip did not read the digits of the pasted text"
total_ms=$(($(now_ms) - start))
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status" 2> /dev/null || echo 0)
echo "windows clipboard: paste, Convert and Copy of 6.25 MB, then xclip's read of 50 MB: $total_ms ms" \
    "(the read $read_ms ms); zerone.exe's peak memory $((peak / 1024)) MB"

step "paste of 50 MB while the window answers pings"
head -c 52428800 < <(while :; do cat "$work/text"; done) > "$work/big"
pkill -f "xclip -selection clipboard -i $work/text" || true
xclip -selection clipboard -i "$work/big" > /dev/null 2>&1
click "${clear_btn[@]}"
start=$(now_ms)
click "${paste_btn[@]}"
# Longer than the paste took when it froze the window (7.6 s).
stall=$(/usr/bin/python3 "$(dirname "$0")/ping.py" "$win" 10) || fail "the window takes no ping"
echo "windows clipboard: while 50 MB were pasted, the window went at most $stall ms without answering"
((stall < 1000)) || fail "the window did not answer for $stall ms during the paste"
# The pasted text, selected and copied from the input area, is what xclip held (Wine's bridge gives X
# programs a line break as LF, as they write it).
expected=$(tr -d '\r' < "$work/big" | sha256sum)
for _ in $(seq 20); do
    click "${input_area[@]}"
    xdotool key ctrl+a ctrl+c
    got=$(timeout 120 xclip -selection clipboard -o 2> /dev/null | sha256sum)
    [[ "$got" == "$expected" ]] && break
    sleep 0.5
done
[[ "$got" == "$expected" ]] || fail "the input area does not hold the 50 MB that were pasted"
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status" 2> /dev/null || echo 0)
echo "windows clipboard: $(($(now_ms) - start)) ms from Paste to reading the 50 MB back;" \
    "zerone.exe's peak memory $((peak / 1024)) MB"
step "Alt+C ends the program promptly"
start=$(now_ms)
close_program
echo "windows clipboard: closed in $(($(now_ms) - start)) ms"
