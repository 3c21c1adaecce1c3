#!/usr/bin/env bash
# Start-up of the real program against a Qt window with the same controls and an empty one, paired runs in a
# private X server, until each window is first painted.
# Usage: bench/startup.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tests/common/with-xvfb.sh "$build/bench/bench_startup" "${2:-15}" "$build/zerone" "$build/bench/plain_window" \
    "$build/bench/empty_window" "$build/bench/plain_window --zerone-fonts"
