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
source "$(dirname "$0")/drive.sh"
xvfb=
cleanup() {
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
step "zerone.exe from a folder named in three scripts: type Hi, Convert, Copy; xclip reads the digits; Alt+C"
convert_and_copy "$exe" Hi 0100100001101001 "$work/zerone.log"
echo "windows package: zerone.exe ran from a folder named in three scripts"
