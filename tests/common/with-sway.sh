#!/usr/bin/env bash
# Runs a command under a private sway compositor (headless); the compositor and everything the command
# started end with it.
set -euo pipefail
source "$(dirname "$0")/session.sh"
own_session "$@"
source "$(dirname "$0")/../../scripts/wayland.sh"
log=$(mktemp)
sway=
keyboard=
trap 'end_session; stop_sway; rm -f "$log"' EXIT
start_sway "$log" || { cat "$log"; echo "FAIL: sway did not start" >&2; exit 1; }
status=0
"$@" || status=$?
[[ $status -eq 0 ]] || { echo "-- the compositor's log:"; tail -30 "$log"; }
exit $status
