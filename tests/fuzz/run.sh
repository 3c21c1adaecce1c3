#!/usr/bin/env bash
# Builds one fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs it
# for a while. Usage: run.sh SOURCE_DIR WORK_DIR SECONDS TARGET
#   TARGET  inilang (the language-file reader) or conversion
set -euo pipefail
src=$1 work=$2 seconds=$3 target=$4
case $target in
    inilang) sources=("$src/src/language/IniLang.cpp") include=$src/src/language ;;
    conversion) sources=("$src/src/conversion/Conversion.cpp") include=$src/src/conversion ;;
    *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac
corpus=$work/corpus-$target
mkdir -p "$corpus"
if [[ -d $src/tests/fuzz/corpus/$target ]]; then cp -n "$src/tests/fuzz/corpus/$target/"* "$corpus/"; fi
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$include" "$src/tests/fuzz/fuzz_$target.cpp" "${sources[@]}" -o "$work/fuzz_$target"
"$work/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
