#!/usr/bin/env bash
# Builds the reader's fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs it for a while. Usage: run.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
src=$1 work=$2 seconds=$3
mkdir -p "$work/corpus"
cp -n "$src/tests/fuzz/corpus/"* "$work/corpus/"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src/src/language" "$src/tests/fuzz/fuzz_inilang.cpp" "$src/src/language/IniLang.cpp" \
    -o "$work/fuzz_inilang"
"$work/fuzz_inilang" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$work/corpus" 2>&1 | tail -n 12
