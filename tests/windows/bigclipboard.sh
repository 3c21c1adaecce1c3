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
# xclip in the foreground holds FILE on the clipboard until another program takes it over (then it ends);
# `holder` is its process. It owns the clipboard once it answers.
hold() {
    xclip -quiet -selection clipboard -i "$1" > /dev/null 2>&1 &
    holder=$!
    for _ in $(seq 100); do
        timeout 5 xclip -selection clipboard -o > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "xclip does not hold the text"
}
# Waits until xclip has let go of the clipboard: the program took it over. Reads wait for this: one that
# starts while xclip still sends is cut short when it lets go, and Wine's bridge may then leave the next
# read waiting.
wait_taken_over() {
    for _ in $(seq 300); do
        kill -0 "$holder" 2> /dev/null || return 0
        sleep 0.1
    done
    fail "the program did not take the clipboard over from xclip within 30 s"
}
# The input area's character count as drawn (a checksum of its pixels).
input_count() { import -window "$win" -crop 40x14+230+28 +repage rgb:- 2> /dev/null | md5sum; }
# Waits until the count drawn differs from WAS (a paste came, or Clear emptied the area), as a person
# watches it; sets `count` to the new one.
wait_count_change() {
    local was=$1
    for _ in $(seq 1200); do
        count=$(input_count)
        [[ "$count" != "$was" ]] && return 0
        sleep 0.1
    done
    fail "the input area's count did not change within 120 s"
}
# The checksum of what xclip reads from the clipboard into `got`; a read that does not end fails the test.
read_back() {
    local start
    start=$(now_ms)
    got=$(timeout 120 xclip -selection clipboard -o 2> /dev/null | sha256sum) ||
        fail "xclip's read of the clipboard did not end within 120 s"
    read_ms=$(($(now_ms) - start))
}

# Text of every printable ASCII character, in lines of 78 and CR LF, 6.25 MB; its digits, 50 MB.
python3 -c '
import sys
line = bytes(range(32, 127))[:78] + b"\r\n"
sys.stdout.buffer.write((line * (6_553_600 // len(line) + 1))[:6_553_600])' > "$work/text"
basenc --base2msbf -w0 "$work/text" > "$work/digits"
expected=$(sha256sum < "$work/digits")

start_program "$exe" "$work/zerone.log"
step "paste of 6.25 MB that xclip holds"
hold "$work/text"
count=$(input_count)
click "${clear_btn[@]}"
wait_count_change "$count"
start=$(now_ms)
click "${paste_btn[@]}"
wait_count_change "$count" # the paste came
step "Convert and Copy; xclip reads the 50 MB of digits"
click "${convert_btn[@]}"
click "${copy_btn[@]}"
wait_taken_over
read_back
[[ "$got" == "$expected" ]] || fail "xclip did not read the digits of the pasted text"
total_ms=$(($(now_ms) - start))
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status" 2> /dev/null || echo 0)
echo "windows clipboard: paste, Convert and Copy of 6.25 MB, then xclip's read of 50 MB: $total_ms ms" \
    "(the read $read_ms ms); zerone.exe's peak memory $((peak / 1024)) MB"

step "paste of 50 MB while the window answers pings"
head -c 52428800 < <(while :; do cat "$work/text"; done) > "$work/big"
hold "$work/big"
click "${clear_btn[@]}"
wait_count_change "$count"
start=$(now_ms)
click "${paste_btn[@]}"
# The window is pinged from the click until the pasted text shows.
/usr/bin/python3 "$(dirname "$0")/ping.py" "$win" 120 > "$work/stall" &
pinger=$!
wait_count_change "$count"
paste_ms=$(($(now_ms) - start))
kill -TERM "$pinger"
wait "$pinger" || fail "the window takes no ping"
stall=$(< "$work/stall")
echo "windows clipboard: the paste of 50 MB took $paste_ms ms; the window went at most $stall ms without" \
    "answering"
# A window that waits for the clipboard on its own thread is silent for all of the paste (7.6 s of 7.6 s
# idle). What remains is Wine handing the 100 MB of Unicode text over: a few hundred ms idle, longer on a
# busy machine.
((stall < 1000 || stall * 2 < paste_ms)) || fail "the window did not answer for $stall ms during the paste"
# The pasted text, selected and copied from the input area, is what xclip held (Wine's bridge gives X
# programs a line break as LF, as they write it).
click "${input_area[@]}"
xdotool key ctrl+a ctrl+c
wait_taken_over
read_back
expected=$(tr -d '\r' < "$work/big" | sha256sum)
[[ "$got" == "$expected" ]] || fail "the input area does not hold the 50 MB that were pasted"
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status" 2> /dev/null || echo 0)
echo "windows clipboard: $(($(now_ms) - start)) ms from Paste to reading the 50 MB back;" \
    "zerone.exe's peak memory $((peak / 1024)) MB"
step "Alt+C ends the program promptly"
start=$(now_ms)
close_program
echo "windows clipboard: closed in $(($(now_ms) - start)) ms"
