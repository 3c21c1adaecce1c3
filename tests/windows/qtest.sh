#!/usr/bin/env bash
# Runs a Qt test program for Windows under Wine and prints its log. Under Wine the log that Qt's test library
# writes to standard output is lost, so it goes to a file that is printed afterwards.
# Usage: qtest.sh WINE PROGRAM [ARGUMENTS...]
set -uo pipefail
wine=$1
shift
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
"$wine" "$@" -o "Z:$log,txt"
status=$?
cat "$log"
exit "$status"
