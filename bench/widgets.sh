#!/usr/bin/env bash
# Runs the text-area and window benchmarks (offscreen). Usage: bench/widgets.sh [build folder]
set -euo pipefail
build=${1:-build/release}
"$build/bench/bench_bytememo"
"$build/bench/bench_window"
"$build/bench/bench_language"
