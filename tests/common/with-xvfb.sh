#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb; Xvfb and everything the command started end with it.
set -euo pipefail
source "$(dirname "$0")/session.sh"
own_session "$@"
source "$(dirname "$0")/../../scripts/x11.sh"
log=$(mktemp)
xvfb=
trap 'end_session; rm -f "$log"' EXIT
start_xvfb 640x480 "$log" || { cat "$log"; exit 1; }
"$@"
