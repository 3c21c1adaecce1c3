#!/usr/bin/env bash
# Encodes and decodes the same bytes with Zerone's routines and with basenc, in one run; checks that both
# tools give identical output, prints throughput (MB of text per second) and the ratios.
# Usage: bench/conversion.sh [MB] [build folder]   (default 50 MB, build/release)
set -euo pipefail
mb=${1:-50}
build=${2:-build/release}
repeats=5
# Fresh output buffers of hundreds of MB: with 4 KB pages the page faults alone cost more than the
# conversion on some machines; let the allocator ask for transparent huge pages, for both tools alike.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random bytes without zero bytes: a zero byte encodes to a group that decoding drops, and basenc keeps.
(set +o pipefail; head -c $((mb * 1024 * 1024 * 2)) /dev/urandom | tr -d '\000' | head -c $((mb * 1024 * 1024))) > "$work/text"
bytes=$(stat -c %s "$work/text")

ours=$("$build/bench/bench_conversion" "$work/text" "$work/ours.digits" "$work/ours.text" $repeats)
ours_enc=$(awk '$1 == "encode_seconds" { print $2 }' <<< "$ours")
ours_fresh=$(awk '$1 == "encode_fresh_seconds" { print $2 }' <<< "$ours")
ours_dec=$(awk '$1 == "decode_seconds" { print $2 }' <<< "$ours")

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
calc() { awk "BEGIN { print $1 }"; }
timeit() { local s=$EPOCHREALTIME; "$@" > /dev/null; calc "$EPOCHREALTIME - $s"; }

basenc --base2msbf -w0 < "$work/text" > "$work/basenc.digits"
basenc --base2msbf -d < "$work/basenc.digits" > "$work/basenc.text"
cmp -s "$work/ours.digits" "$work/basenc.digits" || { echo "encode outputs differ" >&2; exit 1; }
cmp -s "$work/ours.text" "$work/basenc.text" || { echo "decode outputs differ" >&2; exit 1; }
cmp -s "$work/ours.text" "$work/text" || { echo "round trip differs" >&2; exit 1; }

theirs_enc=$(for _ in $(seq $repeats); do timeit sh -c "basenc --base2msbf -w0 < '$work/text'"; done | median)
theirs_dec=$(for _ in $(seq $repeats); do timeit sh -c "basenc --base2msbf -d < '$work/basenc.digits'"; done | median)

mbps() { calc "$bytes / 1048576 / $1"; }
printf '%s MB of text, median of %d runs\n' "$mb" $repeats
# Convert writes into the storage of the output it replaces, so "encode" reuses the previous result's
# memory, as basenc reuses its buffer; "fresh" also pays for first touching every page of a new result.
printf 'encode: zerone %8.1f MB/s   basenc %8.1f MB/s\n' "$(mbps "$ours_enc")" "$(mbps "$theirs_enc")"
printf 'encode into a fresh string: zerone %8.1f MB/s (%.1f× basenc)\n' "$(mbps "$ours_fresh")" \
    "$(calc "$theirs_enc / $ours_fresh")"
printf 'decode: zerone %8.1f MB/s   basenc %8.1f MB/s\n' "$(mbps "$ours_dec")" "$(mbps "$theirs_dec")"
printf 'encode %.1f× basenc, decode %.1f× basenc\n' "$(calc "$theirs_enc / $ours_enc")" \
    "$(calc "$theirs_dec / $ours_dec")"
