#!/usr/bin/env bash
# Builds one fuzz target with CMake and clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs it for a while. Usage: run.sh SOURCE_DIR WORK_DIR SECONDS TARGET CLANGXX
#   TARGET  languagefile (the language-file reader) or conversion
set -euo pipefail
src=$1 work=$2 seconds=$3 target=$4 clangxx=$5
cmake -S "$src/tests/fuzz/targets" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$clangxx" \
    -DCMAKE_BUILD_TYPE=Debug -DZERONE_SOURCE="$src" > /dev/null
cmake --build "$work/build" --target "fuzz_$target" > /dev/null
corpus=$work/corpus-$target
mkdir -p "$corpus"
if [[ -d $src/tests/fuzz/corpus/$target ]]; then cp -n "$src/tests/fuzz/corpus/$target/"* "$corpus/"; fi
"$work/build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
