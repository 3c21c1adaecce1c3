#!/usr/bin/env bash
# The Windows zip as a user meets it, under Wine in a private Xvfb: unpacked into a folder whose path holds
# characters of several scripts, with nothing else on the path (a new Wine prefix, no WINEPATH), zerone.exe
# starts, takes typed text, converts it, copies the digits (which xclip reads through Wine's clipboard), and
# closes with Alt+C.
# Usage: package.sh ZIP
set -euo pipefail
zip=$(realpath "$1")
source "$(dirname "$0")/drive.sh"
folder="$work/Программы – Ελληνικά – 日本"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
exe=$(find "$folder" -name zerone.exe)
[[ -n "$exe" ]] || fail "no zerone.exe in the zip"

start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"
step "zerone.exe from a folder named in three scripts: type Hi, Convert, Copy; xclip reads the digits; Alt+C"
convert_and_copy "$exe" Hi 0100100001101001 "$work/zerone.log"
echo "windows package: zerone.exe ran from a folder named in three scripts"
