#!/usr/bin/env bash
# Encodes and decodes the same bytes with Zerone's routines and with basenc, in one run; checks that both
# tools give identical output. Compares like with like: both as whole processes on the same file, runs
# paired, with their spread; prints Zerone's in-memory throughput apart, without a ratio.
# When the Windows build is there (./dev.sh windows), its conversion program runs under Wine in the same
# paired runs, Wine's start-up included: a figure beside the others, not a goal.
# Usage: bench/conversion.sh [MB] [build folder] [Windows build folder]
#        (default 50 MB, build/release, build/windows)
set -euo pipefail
mb=${1:-50}
build=${2:-build/release}
windows=${3:-build/windows}
windows_convert=$windows/bench/zerone_convert.exe
[[ -f "$windows_convert" ]] || windows_convert=
repeats=5
# Fresh output buffers of hundreds of MB: with 4 KB pages the page faults alone cost more than the
# conversion on some machines; let the allocator ask for transparent huge pages, for both tools alike.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}
work=$(mktemp -d)
trap '[[ -d "$work/wineprefix" ]] && WINEPREFIX=$work/wineprefix /usr/lib/wine/wineserver -k 2> /dev/null; rm -rf "$work"' EXIT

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

# Like with like: both tools as whole processes on the same file, runs paired (A B A B).
"$build/bench/zerone_convert" < "$work/text" | cmp -s - "$work/basenc.digits" || { echo "process output differs" >&2; exit 1; }
if [[ -n "$windows_convert" ]]; then
    # A prefix of its own, made before the timed runs, and Wine's server kept up between runs, as it is
    # on a desktop where Windows programs run.
    export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir "$WINEPREFIX"
    /usr/lib/wine/wineserver -p
    wine() { /usr/lib/wine/wine64 "$windows_convert" "$@" 2> /dev/null; }
    wine < "$work/text" | cmp -s - "$work/basenc.digits" || { echo "Windows encode differs" >&2; exit 1; }
    wine -d < "$work/basenc.digits" | cmp -s - "$work/text" || { echo "Windows decode differs" >&2; exit 1; }
fi
: > "$work/enc.ours"; : > "$work/enc.theirs"; : > "$work/dec.ours"; : > "$work/dec.theirs"
: > "$work/enc.wine"; : > "$work/dec.wine"
for _ in $(seq $repeats); do
    timeit sh -c "'$build/bench/zerone_convert' < '$work/text'" >> "$work/enc.ours"
    timeit sh -c "basenc --base2msbf -w0 < '$work/text'" >> "$work/enc.theirs"
    timeit sh -c "'$build/bench/zerone_convert' -d < '$work/basenc.digits'" >> "$work/dec.ours"
    timeit sh -c "basenc --base2msbf -d < '$work/basenc.digits'" >> "$work/dec.theirs"
    if [[ -n "$windows_convert" ]]; then
        timeit sh -c "/usr/lib/wine/wine64 '$windows_convert' < '$work/text' 2> /dev/null" >> "$work/enc.wine"
        timeit sh -c "/usr/lib/wine/wine64 '$windows_convert' -d < '$work/basenc.digits' 2> /dev/null" >> "$work/dec.wine"
    fi
done
spread() { sort -g "$1" | awk '{a[NR]=$1} END {printf "%.3f s (%.3f-%.3f)", a[int((NR+1)/2)], a[1], a[NR]}'; }
med() { median < "$1"; }

mbps() { calc "$bytes / 1048576 / $1"; }
printf '%s MB of text; whole processes, paired runs, median (min-max) of %d\n' "$mb" $repeats
printf 'encode: zerone %s   basenc %s\n' "$(spread "$work/enc.ours")" "$(spread "$work/enc.theirs")"
printf 'decode: zerone %s   basenc %s\n' "$(spread "$work/dec.ours")" "$(spread "$work/dec.theirs")"
if [[ -n "$windows_convert" ]]; then
    printf 'Windows build under Wine, start-up included: encode %s (%.1f× Linux), decode %s (%.1f× Linux)\n' \
        "$(spread "$work/enc.wine")" "$(calc "$(med "$work/enc.wine") / $(med "$work/enc.ours")")" \
        "$(spread "$work/dec.wine")" "$(calc "$(med "$work/dec.wine") / $(med "$work/dec.ours")")"
fi
# In memory, as the window's Convert runs: "encode" reuses the previous result's storage; "fresh" also pays
# for first touching every page of a new result. No other tool is measured this way: no ratio.
printf 'in memory: encode %.1f MB/s, into a fresh string %.1f MB/s, decode %.1f MB/s\n' "$(mbps "$ours_enc")" \
    "$(mbps "$ours_fresh")" "$(mbps "$ours_dec")"
printf 'whole processes: encode %.1f× basenc, decode %.1f× basenc\n' \
    "$(calc "$(med "$work/enc.theirs") / $(med "$work/enc.ours")")" \
    "$(calc "$(med "$work/dec.theirs") / $(med "$work/dec.ours")")"
