#!/usr/bin/env bash
# Runs a Qt test program for Windows under Wine with Windows' display scale set to DPI dots per inch
# (LogPixels: 96 is 100 %, 192 is 200 %), on a private Xvfb screen of SIZE, in a Wine prefix of its own so
# that no other test sees the setting.
# Usage: dpi.sh DPI SIZE WINE PROGRAM [ARGUMENTS...]
set -euo pipefail
dpi=$1
size=$2
wine=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
# The work folder, its Wine prefix and the cleaning up at exit are the drive's; the test program finds its
# DLLs through the caller's WINEPATH.
winepath=${WINEPATH:-}
source "$here/drive.sh"
export WINEPATH=$winepath
start_xvfb "$size" "$work/xvfb.log" || fail "Xvfb did not start"
"$wine" wineboot --init > /dev/null 2>&1
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
/usr/lib/wine/wineserver -w
"$here/qtest.sh" "$wine" "$@"
