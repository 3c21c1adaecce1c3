# Drives zerone.exe under Wine in a private X server as a person would (sourced, not run). Makes a work
# folder, `work`, with a new Wine prefix in it, both removed at exit with Xvfb once the caller has started it
# (start_xvfb, from scripts/x11.sh); `fail` ends the test with the program's last words.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x11.sh"
work=$(mktemp -d)
xvfb=
cleanup() {
    WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2> /dev/null || true
    [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    tail -n 40 "$work/zerone.log" >&2 2> /dev/null || true
    exit 1
}
step() { echo "-- $*"; }

# Nothing on the path but what the program brings; a prefix of its own, quiet.
unset WINEPATH
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

# The array `program_env` may hold NAME=VALUE settings for the program alone.
program_env=()
# Starts EXE (its output to LOG) and waits until its window (titled as TITLE matches, by default the
# program's own) has the focus; sets `app` and `win`.
start_program() {
    local exe=$1 log=$2 title=${3:-'^Zerone 0\.1$'}
    env "${program_env[@]}" /usr/lib/wine/wine64 "$exe" > "$log" 2>&1 &
    app=$!
    win=
    for _ in $(seq 900); do # a new Wine prefix takes a while to make
        win=$(xdotool search --onlyvisible --name "$title" 2> /dev/null | head -1 || true)
        [[ -n "$win" ]] && break
        kill -0 "$app" 2> /dev/null || fail "$(basename "$exe") ended before its window showed"
        sleep 0.1
    done
    [[ -n "$win" ]] || fail "no window titled '$title' after 90 s"
    # Keys and clicks go to the window once it has the focus; the X server keeps them in order after that.
    for _ in $(seq 300); do
        xdotool windowfocus --sync "$win" 2> /dev/null || true
        [[ "$(xdotool getwindowfocus 2> /dev/null)" == "$win" ]] && break
        sleep 0.1
    done
    [[ "$(xdotool getwindowfocus 2> /dev/null)" == "$win" ]] || fail "the window never had the focus"
}
# The controls, where a 100 % window has them.
paste_btn=(61 256) clear_btn=(141 256) convert_btn=(221 256) input_area=(124 139) copy_btn=(333 258)
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# Closes the window with Alt+C and waits for the program to end.
close_program() {
    xdotool key --window "$win" alt+c
    # Wine ends a program slowly on a busy machine: a generous deadline.
    for _ in $(seq 600); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
    kill -0 "$app" 2> /dev/null && fail "the program did not end within 60 s of Alt+C"
    wait "$app" || fail "the program's exit status: $?"
}

# Starts the Windows program EXE (its output to LOG), types TEXT into the cleared input area, presses
# Convert and Copy, checks that another program (xclip) reads exactly DIGITS from the clipboard, and closes
# the window with Alt+C. The window is laid out to fixed positions, as on Linux.
convert_and_copy() {
    local exe=$1 text=$2 digits=$3 log=$4 got
    start_program "$exe" "$log"
    [[ -n "${KEEP_SHOT:-}" ]] && import -window "$win" "$KEEP_SHOT"
    click "${clear_btn[@]}"
    click "${input_area[@]}"
    xdotool type --delay 80 "$text"
    click "${convert_btn[@]}"
    click "${copy_btn[@]}"
    got=
    for _ in $(seq 20); do
        got=$(timeout 5 xclip -selection clipboard -o 2> /dev/null || true)
        [[ "$got" == "$digits" ]] && break
        sleep 0.25
    done
    [[ "$got" == "$digits" ]] || fail "typed '$text': the clipboard holds '$got', not '$digits'"
    close_program
}
