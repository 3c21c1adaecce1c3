#!/usr/bin/env bash
# The clipboard on Wayland end to end (bench_wayland), under a private headless sway.
# Usage: bench/wayland.sh [build folder] [MB of text]
set -euo pipefail
build=${1:-build/release}
exec "$(dirname "$0")/../tests/common/with-sway.sh" env QT_QPA_PLATFORM=wayland "$build/bench/bench_wayland" "${2:-50}"
