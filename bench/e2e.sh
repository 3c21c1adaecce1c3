#!/usr/bin/env bash
# End to end as a user meets it: the real program in Xvfb, xclip as the other program. For each size of
# text: Paste (the text put on the clipboard by xclip), Convert in a fresh program, Copy, and xclip reading
# the digits back; in the same run the references: xclip to xclip with the same text, basenc as a whole
# process, xclip to xclip with the same digits. A step ends when the program has used no processor time
# for 50 ms (that wait is not counted). Prints one line per size; the last line is the 50 MB summary.
# Decoding goes the same way with digits, against `basenc -d`. Reads are timed three times; the ratio uses
# the median, as for xclip. Then the same on Wayland (bench/wayland.sh).
# Usage: bench/e2e.sh [build folder] [sizes of text in MB...]   (ZERONE_DIGITS="8 80": sizes of digits)
set -euo pipefail
build=${1:-build/release}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1 10 50)
read -r -a digits <<< "${ZERONE_DIGITS-8 80}"
zerone=$build/zerone
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/x11.sh"
app=
xvfb=
holder=
trap 'kill $app $xvfb $holder 2> /dev/null || true; rm -rf "$work"' EXIT
start_xvfb 1280x800 "$work/xvfb.log"

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
since() { calc "$(now) - $1"; }
# Seconds from $1 until the program has used no processor time for 50 ms, without those 50 ms. Read from
# /proc/PID/schedstat, which counts in nanoseconds.
until_idle() {
    local start=$1 last= ran quiet=0
    while ((quiet < 10)); do
        # Every thread's: a paste reads on a thread of its own.
        ran=$(cat /proc/"$app"/task/*/schedstat 2> /dev/null | awk '{ sum += $1 } END { print sum }')
        if [[ "$ran" == "$last" ]]; then quiet=$((quiet + 1)); else quiet=0; last=$ran; fi
        sleep 0.005
    done
    calc "$(since "$start") - 0.05"
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# xclip in the foreground holds FILE on the clipboard; `holder` is its process, the one this script ends.
serve() {
    [[ -n "$holder" ]] && kill "$holder" 2> /dev/null || true
    xclip -quiet -selection clipboard -i "$1" > /dev/null 2>&1 &
    holder=$!
    sleep 0.2
}
# Seconds xclip takes to read the clipboard into TARGET (a file, to check, or /dev/null).
read_clipboard() { local t; t=$(now); xclip -selection clipboard -o > "${1:-$work/read}"; since "$t"; }
start() {
    "$zerone" > /dev/null 2>&1 &
    app=$!
    wait_for_window
}
median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
ratio() { calc "$1 / $2"; }
positive() { calc "($1 > 0) ? $1 : 0"; }
memory() { awk "/$1/ {print \$2 * 1024}" "/proc/$app/status"; }

# One size: MODE text converts SIZE MB of text into digits, MODE binary SIZE MB of digits back into text.
run() {
    local mode=$1 mb=$2 bytes input output decode=
    bytes=$((mb * 1000000))
    input=$work/input output=$work/output
    if [[ $mode == text ]]; then
        (tr -dc 'A-Za-z0-9 .,' < /dev/urandom | head -c "$bytes" > "$input") || true # tr ends on SIGPIPE
        basenc --base2msbf -w0 "$input" > "$output"
    else
        decode=-d
        (tr -dc 'A-Za-z0-9 .,' < /dev/urandom | head -c $((bytes / 8)) > "$output") || true
        basenc --base2msbf -w0 "$output" > "$input"
    fi

    serve "$input"
    refPaste=$(median3 "$(read_clipboard /dev/null)" "$(read_clipboard /dev/null)" "$(read_clipboard /dev/null)")
    refConvert=$(median3 $(for _ in 1 2 3; do t=$(now); basenc --base2msbf -w0 $decode "$input" > /dev/null; since "$t"; done))
    start
    click 141 256 # Clear
    until_idle "$(now)" > /dev/null
    if [[ $mode == binary ]]; then
        click 104 36 && sleep 0.3 && xdotool key Down Return # Kind: "Binary"
        until_idle "$(now)" > /dev/null
    fi
    rest=$(memory VmRSS)
    # What a click on a label that does nothing costs (xdotool and the event itself): taken off each step.
    t=$(now); click 310 296; base=$(until_idle "$t")
    t=$(now); click 61 256; paste=$(positive "$(calc "$(until_idle "$t") - $base")")    # Paste
    # The program holds the pasted bytes once it is idle: else the step was cut short.
    (($(memory VmRSS) - rest >= bytes * 9 / 10)) || echo "$mode $mb MB: Paste timed before it ended" >&2
    t=$(now); click 221 256; convert=$(positive "$(calc "$(until_idle "$t") - $base")") # Convert, the first press
    t=$(now); click 333 258; copy=$(positive "$(calc "$(until_idle "$t") - $base")")    # Copy text
    read1=$(read_clipboard)
    cmp -s "$work/read" "$output" || { echo "$mode $mb MB: another program read something else than the result" >&2; exit 1; }
    afterOne=$(memory VmRSS)
    read2=$(read_clipboard)
    read3=$(read_clipboard)
    peak=$(memory VmHWM)
    held=$(memory VmRSS)
    kill "$app"; wait "$app" 2> /dev/null || true; app=
    serve "$output"
    refRead=$(median3 "$(read_clipboard)" "$(read_clipboard)" "$(read_clipboard)")
    read=$(median3 "$read1" "$read2" "$read3")
    printf '%s %3d MB: paste %.2f s (%.1f× xclip %.2f s), convert %.2f s (%.1f× basenc%s %.2f s), copy %.0f ms, read %.2f s, first %.2f s (%.1f× xclip %.2f s), peak %.1f B/B (%.1f B/B above the program at rest), held %.1f B/B after one read and %.1f B/B after three\n' \
        "$mode" "$mb" "$paste" "$(ratio "$paste" "$refPaste")" "$refPaste" "$convert" "$(ratio "$convert" "$refConvert")" "${decode:+ -d}" "$refConvert" \
        "$(calc "$copy * 1000")" "$read" "$read1" "$(ratio "$read" "$refRead")" "$refRead" \
        "$(ratio "$peak" "$bytes")" "$(ratio "$((peak - rest))" "$bytes")" "$(ratio "$afterOne" "$bytes")" "$(ratio "$held" "$bytes")"
    last="end to end $mb MB: paste $(printf %.1f "$(ratio "$paste" "$refPaste")")× xclip, convert $(printf %.1f "$(ratio "$convert" "$refConvert")")× basenc, copy $(printf %.0f "$(calc "$copy * 1000")") ms, read $(printf %.1f "$(ratio "$read" "$refRead")")× xclip, peak $(printf %.1f "$(ratio "$peak" "$bytes")") B/B"
}

for mb in "${digits[@]}"; do run binary "$mb"; done
for mb in "${sizes[@]}"; do run text "$mb"; done
# The same on Wayland, the largest size, against wl-copy -> wl-paste (bench/wayland.sh, under a private sway).
bash "$(dirname "$0")/wayland.sh" "$build" "${sizes[-1]}"
echo "$last"
