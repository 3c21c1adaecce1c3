#!/usr/bin/env bash
# The Windows zip as a user meets it, under Wine in a private Xvfb: unpacked into a folder whose path holds
# characters of several scripts, with nothing else on the path (a new Wine prefix, no WINEPATH), zerone.exe
# starts, takes typed text, converts it, copies the digits (which xclip reads through Wine's clipboard), and
# closes with Alt+C.
# Usage: package.sh ZIP
set -euo pipefail
zip=$(realpath "$1")
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x11.sh"
xvfb=
app=
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2> /dev/null || true
    WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2> /dev/null || true
    [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    tail -n 40 "$work/zerone.log" >&2 2> /dev/null || true
    exit 1
}
step() { echo "-- $*"; }

unset WINEPATH
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
folder="$work/Программы – Ελληνικά – 日本"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
exe=$(find "$folder" -name zerone.exe)
[[ -n "$exe" ]] || fail "no zerone.exe in the zip"

start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"
step "zerone.exe starts from a folder named in three scripts"
/usr/lib/wine/wine64 "$exe" > "$work/zerone.log" 2>&1 &
app=$!
win=
for _ in $(seq 900); do # a new Wine prefix takes a while to make
    win=$(xdotool search --onlyvisible --name '^Zerone 0\.1$' 2> /dev/null | head -1 || true)
    [[ -n "$win" ]] && break
    kill -0 "$app" 2> /dev/null || fail "zerone.exe ended before its window showed"
    sleep 0.1
done
[[ -n "$win" ]] || fail "no window after 90 s"
sleep 1
xdotool windowfocus --sync "$win" || true

click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.5; }

[[ -n "${KEEP_SHOT:-}" ]] && import -window "$win" "$KEEP_SHOT"

# Control centres in the window's client area, as on Linux: the window is laid out to fixed positions.
clear_btn=(141 256); convert_btn=(221 256); input_area=(124 139); copy_btn=(333 258)

step "type Hi, Convert, Copy: another program reads the digits"
click "${clear_btn[@]}"
click "${input_area[@]}"
xdotool type --delay 80 "Hi"
click "${convert_btn[@]}"
click "${copy_btn[@]}"
got=
for _ in $(seq 20); do
    got=$(timeout 5 xclip -selection clipboard -o 2> /dev/null || true)
    [[ "$got" == "0100100001101001" ]] && break
    sleep 0.25
done
[[ "$got" == "0100100001101001" ]] || fail "the clipboard holds '$got'"

step "Alt+C closes it"
xdotool key --window "$win" alt+c
for _ in $(seq 100); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
kill -0 "$app" 2> /dev/null && fail "zerone.exe did not end"
wait "$app" || fail "zerone.exe's exit status: $?"
app=
echo "windows package: zerone.exe ran from a folder named in three scripts"
