#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb that ends with it.
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11.sh"
log=$(mktemp)
xvfb=
trap 'kill $xvfb 2> /dev/null; rm -f "$log"' EXIT
start_xvfb 640x480 "$log" || { cat "$log"; exit 1; }
"$@"
