#!/usr/bin/env bash
# Start-up of the real program against an empty Qt window, paired runs in a private X server.
# Usage: bench/startup.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tests/common/with-xvfb.sh "$build/bench/bench_startup" "${2:-15}" "$build/zerone" "$build/bench/empty_window"
