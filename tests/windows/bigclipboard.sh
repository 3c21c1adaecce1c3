#!/usr/bin/env bash
# Big data through the Windows clipboard, under Wine in a private Xvfb: 6.25 MB of text that another program
# (xclip) holds is pasted into zerone.exe, converted, and its 50 MB of digits copied; xclip reads them back
# exactly through Wine's clipboard. Prints how long the paste and the read took and the program's peak
# memory; then the program closes promptly.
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
step "Alt+C ends the program promptly"
start=$(now_ms)
close_program
echo "windows clipboard: closed in $(($(now_ms) - start)) ms"
