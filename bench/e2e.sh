#!/usr/bin/env bash
# End to end as a user meets it: the real program in Xvfb, xclip as the other program. For each size of
# text: Paste (the text put on the clipboard by xclip), Convert in a fresh program, Copy, and xclip reading
# the digits back; in the same run the references: xclip to xclip with the same text, basenc as a whole
# process, xclip to xclip with the same digits. A step ends when the program has used no processor time
# for 100 ms (that wait is not counted). Prints one line per size; the last line is the 50 MB summary.
# Usage: bench/e2e.sh [build folder] [sizes in MB...]
set -euo pipefail
build=${1:-build/release}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1 10 50)
zerone=$build/zerone
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/x11.sh"
app=
xvfb=
trap 'kill $app $xvfb 2> /dev/null; pkill -f "xclip -selection clipboard -i" 2> /dev/null; rm -rf "$work"' EXIT
start_xvfb 1280x800 "$work/xvfb.log"

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
since() { calc "$(now) - $1"; }
# Seconds from $1 until the program has been idle for 100 ms, without those 100 ms.
until_idle() {
    local start=$1 last= ticks quiet=0
    while ((quiet < 5)); do
        ticks=$(awk '{print $14 + $15}' "/proc/$app/stat")
        if [[ "$ticks" == "$last" ]]; then quiet=$((quiet + 1)); else quiet=0; last=$ticks; fi
        sleep 0.02
    done
    calc "$(since "$start") - 0.1"
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
serve() { pkill -f "xclip -selection clipboard -i" 2> /dev/null || true; xclip -selection clipboard -i "$1" > /dev/null 2>&1; sleep 0.2; }
read_clipboard() { local t; t=$(now); xclip -selection clipboard -o > /dev/null; since "$t"; }
start() {
    "$zerone" > /dev/null 2>&1 &
    app=$!
    wait_for_window
}
median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
ratio() { calc "$1 / $2"; }

for mb in "${sizes[@]}"; do
    bytes=$((mb * 1000000))
    (tr -dc 'A-Za-z0-9 .,' < /dev/urandom | head -c "$bytes" > "$work/text") || true # tr ends on SIGPIPE
    basenc --base2msbf -w0 "$work/text" > "$work/digits"

    serve "$work/text"
    refPaste=$(median3 "$(read_clipboard)" "$(read_clipboard)" "$(read_clipboard)")
    refConvert=$(median3 $( for _ in 1 2 3; do t=$(now); basenc --base2msbf -w0 "$work/text" > /dev/null; since "$t"; done))
    start
    click 141 256 # Clear
    until_idle "$(now)" > /dev/null
    # What a click on a label that does nothing costs (xdotool and the event itself): taken off each step.
    t=$(now); click 310 296; base=$(until_idle "$t")
    t=$(now); click 61 256; paste=$(calc "$(until_idle "$t") - $base")    # Paste
    t=$(now); click 221 256; convert=$(calc "$(until_idle "$t") - $base") # Convert, the first press
    t=$(now); click 333 258; copy=$(calc "$(until_idle "$t") - $base")    # Copy text
    read=$(read_clipboard)
    read2=$(read_clipboard)
    peak=$(awk '/VmHWM/ {print $2 * 1024}' "/proc/$app/status")
    held=$(awk '/VmRSS/ {print $2 * 1024}' "/proc/$app/status")
    kill "$app"; wait "$app" 2> /dev/null || true; app=
    serve "$work/digits"
    refRead=$(median3 "$(read_clipboard)" "$(read_clipboard)" "$(read_clipboard)")
    printf '%3d MB: paste %.2f s (%.1f× xclip %.2f s), convert %.2f s (%.1f× basenc %.2f s), copy %.0f ms, read %.2f s then %.2f s (%.1f× xclip %.2f s), peak %.1f B/B, held after %.1f B/B\n' \
        "$mb" "$paste" "$(ratio "$paste" "$refPaste")" "$refPaste" "$convert" "$(ratio "$convert" "$refConvert")" "$refConvert" \
        "$(calc "$copy * 1000")" "$read" "$read2" "$(ratio "$read" "$refRead")" "$refRead" \
        "$(ratio "$peak" "$bytes")" "$(ratio "$held" "$bytes")"
    last="end to end $mb MB: paste $(printf %.1f "$(ratio "$paste" "$refPaste")")× xclip, convert $(printf %.1f "$(ratio "$convert" "$refConvert")")× basenc, copy $(printf %.0f "$(calc "$copy * 1000")") ms, read $(printf %.1f "$(ratio "$read" "$refRead")")× xclip, peak $(printf %.1f "$(ratio "$peak" "$bytes")") B/B"
done
echo "$last"
