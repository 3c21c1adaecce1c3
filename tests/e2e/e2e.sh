#!/usr/bin/env bash
# End to end: the real program in a private Xvfb server, used as a person would, with xdotool for keys and
# mouse and xclip as the outside clipboard client.
# Usage: e2e.sh PATH_TO_ZERONE
set -euo pipefail
zerone=$1
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x11.sh"
xvfb=
app=
bus=
listener=
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2> /dev/null || true
    [[ -n "$listener" ]] && kill "$listener" 2> /dev/null || true
    stop_session_bus
    [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1280x800 "$work/xvfb.log" || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }

fail() {
    echo "FAIL: $*" >&2
    cat "$work/zerone.log" >&2 2> /dev/null || true
    kill -0 "$xvfb" 2> /dev/null && echo "-- the X server is still running" >&2 || echo "-- the X server has ended" >&2
    echo "-- the X server's log:" >&2
    cat "$work/xvfb.log" >&2 2> /dev/null || true
    exit 1
}

# Starts the program and waits for its window. Qt ends a program that cannot connect to the display at
# once (SIGABRT); when that happens while the X server still runs, the start is tried again, at most twice,
# and said in the log, so that a server that briefly refuses a client does not read as a fault of ours.
start_zerone() {
    local attempt
    for attempt in 1 2 3; do
        "$zerone" >> "$work/zerone.log" 2>&1 &
        app=$!
        wait_for_window
        [[ -n "$win" ]] && break
        kill -0 "$app" 2> /dev/null && fail "no window"
        kill -0 "$xvfb" 2> /dev/null || fail "no window: the X server has ended"
        grep -q 'could not connect to display' "$work/zerone.log" || fail "the program ended before its window"
        echo "-- start $attempt: the X server refused the connection; trying again" | tee -a "$work/zerone.log"
        sleep 1
    done
    [[ -n "$win" ]] || fail "no window"
    xdotool windowfocus --sync "$win"
}

# Waits for the program to end by itself and checks its exit status.
expect_exit() {
    local status=
    for _ in $(seq 100); do
        if ! kill -0 "$app" 2> /dev/null; then
            wait "$app" && status=0 || status=$?
            break
        fi
        sleep 0.1
    done
    app=
    [[ "$status" == "0" ]] || fail "exit status '$status'"
}

start_zerone

# Control centres, in window coordinates (8-pixel border included).
# X delivers events in order: a click, a key or text that follows is handled after it, with no wait between.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
paste_btn=(61 256); clear_btn=(141 256); convert_btn=(221 256)
input_area=(124 139); copy_btn=(333 258); kind=(104 36)
clipboard() { xclip -selection clipboard -o 2> /dev/null; }
primary() { xclip -selection primary -o 2> /dev/null; }
is() { [[ "$("$1")" == "$2" ]]; }
# Waits until another program reads TEXT from the clipboard (clipboard) or the selection (primary).
expect() { wait_until "$1 is '\$($1)', expected '$2' ($3)" is "$1" "$2"; }
# Waits until the focused input area holds TEXT: selects it all with the keys, as often as it takes (a paste
# comes in the background), and reads the selection as another program does.
all_selected_is() { xdotool key ctrl+a && is primary "$1"; }
expect_input() { wait_until "the input area is not '$1' ($2)" all_selected_is "$1"; }
# The program's windows that show: the main window, and a list or dialog while one is open.
windows_shown() { [[ $(xdotool search --onlyvisible --pid "$app" 2> /dev/null | wc -l) -eq $1 ]]; }
# Opens the list of the drop-down at X Y with a click, and waits until it shows.
open_list() {
    click "$1" "$2"
    wait_until "the list did not open" windows_shown 2
}
close_list() {
    xdotool key Escape
    wait_until "the list did not close" windows_shown 1
}

# Puts TEXT on the clipboard from outside, pastes it into the cleared input area, picks "Binary" first when
# MODE is binary, converts, copies, and prints what another program then reads from the clipboard.
convert_from_clipboard() {
    local mode=$1 text=$2
    # xclip stays behind to serve the text: it must not hold this function's output open.
    printf '%s' "$text" | xclip -selection clipboard -i > /dev/null 2>&1
    wait_until "xclip did not take the clipboard" is clipboard "$text"
    click "${clear_btn[@]}"
    click "${paste_btn[@]}"
    click "${input_area[@]}"
    expect_input "$text" "after Paste"
    if [[ $mode == binary ]]; then
        open_list "${kind[@]}"
        xdotool key Down Return # picks "Binary"
        wait_until "the list did not close" windows_shown 1
    fi
    click "${convert_btn[@]}"
    click "${copy_btn[@]}"
    # Copy has been handled once the clipboard holds something other than what was pasted.
    wait_until "Copy gave the clipboard nothing new" eval '! is clipboard "$text" && [[ -n "$(clipboard)" ]]'
    clipboard
}

# Clears the input area, types Hi, converts, copies, and expects the digits on the outside clipboard.
convert_hi() {
    click "${clear_btn[@]}"
    click "${input_area[@]}"
    xdotool type --delay 50 "Hi"
    click "${convert_btn[@]}"
    click "${copy_btn[@]}"
    expect clipboard "0100100001101001" "after encoding Hi $1"
}

step "type Hi after clearing, Convert, Copy"
convert_hi "in English"

step "a selection made with the keyboard is the X11 selection another program reads"
click "${clear_btn[@]}"
click "${input_area[@]}"
xdotool type --delay 50 "Bytes"
xdotool key shift+Home
expect primary "Bytes" "after Shift+Home"

step "paste digits from outside, choose Binary, Convert, Copy"
got=$(convert_from_clipboard binary '01001000 01101001')
[[ "$got" == "Hi" ]] || fail "clipboard after decoding: '$got'"

step "Enter in the input area is a line break; Enter elsewhere converts"
click "${clear_btn[@]}"
click "${input_area[@]}"
xdotool type --delay 50 "01000001"
open_list "${kind[@]}"
close_list              # changes nothing
xdotool key Return      # focus on the Kind selector: Convert
click "${copy_btn[@]}"
expect clipboard "A" "Enter on the Kind selector converts"

step "Save through the real dialog"
other_window() {
    local id
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name '.' 2> /dev/null); do
            [[ "$id" != "$win" ]] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
save_btn=(413 258)
click "${save_btn[@]}"
dialog=$(other_window) || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$work/saved"
xdotool key Return
shown() { xdotool search --onlyvisible --pid "$app" 2> /dev/null | grep -qx "$1"; }
wait_until "the save dialog did not close" eval '! shown "$dialog"'
box=$(other_window) || fail "no message box"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_until "the message box did not close" windows_shown 1
saved() { [[ "$(od -An -c "$work/saved.txt" 2> /dev/null | tr -s ' ')" == " A" ]]; }
wait_until 'saved file: $(od -c "$work/saved.txt" 2>&1)' saved
xdotool windowfocus --sync "$win"

step "Alt+C closes the program from the input area"
click "${input_area[@]}"
xdotool key alt+c
expect_exit

start_zerone
step "switch to Deutsch with the chooser, convert Hi"
lang_chooser=(188 294)
open_list "${lang_chooser[@]}"
close_list
xdotool type --delay 60 "D"  # the closed list selects by first letter: Deutsch
convert_hi "in German"       # the switch left the Kind at "Text"

step "in German, Alt+C no longer closes and Alt+B (Beenden) does"
click "${input_area[@]}"
xdotool key alt+c ctrl+a     # the selection shows that the program took both keys and lives on
expect primary "Hi" "after Alt+C and Ctrl+A in German"
kill -0 "$app" 2> /dev/null || fail "Alt+C closed the program after the switch"
xdotool key alt+b
expect_exit

step "a language file with a 20 MB caption: the program lives on, the title cut"
mkdir "$work/program"
cp "$zerone" "$work/program/zerone"
{ printf '[frmMain]\r\nfrmMain.Caption='; head -c 20000000 /dev/zero | tr '\0' 'T'; printf '\r\n'; } > "$work/program/Huge.ini"
zerone_copy=$zerone
zerone=$work/program/zerone
start_zerone
zerone=$zerone_copy
open_list "${lang_chooser[@]}"
close_list
xdotool key H # the only language there
# Reading a 20 MB file takes a while under the sanitizers on a busy machine: wait for the title it gives.
cut_title=$(head -c 4096 /dev/zero | tr '\0' 'T')
title=
for _ in $(seq 600); do
    kill -0 "$app" 2> /dev/null || fail "the program ended on a 20 MB caption"
    title=$(xdotool getwindowname "$win" 2> /dev/null || true)
    [[ "$title" == "$cut_title" ]] && break
    sleep 0.1
done
[[ "$title" == "$cut_title" ]] || fail "title 60 s after a 20 MB caption: ${#title} characters"
convert_hi "after a 20 MB caption"
click "${input_area[@]}"
xdotool key alt+c
expect_exit

step "at twice the scale the window still opens wholly on the 1280 × 800 screen"
QT_SCALE_FACTOR=2 start_zerone
eval "$(xdotool getwindowgeometry --shell "$win")"
(( X >= 0 && Y >= 0 && X + WIDTH <= 1280 && Y + HEIGHT <= 800 )) ||
    fail "window at $X,$Y size ${WIDTH}x$HEIGHT runs off the screen"
(( X > 0 )) || fail "window moved further than needed: $X,$Y"
xdotool key alt+c
expect_exit

# Under a locale: the text pasted from outside, encoded to the digits of its code page (as iconv and basenc
# write them), decoded back and copied out exactly.
roundtrip_in_locale() {
    local locale=$1 codepage=$2 text=$3 digits
    LC_ALL=$locale start_zerone
    digits=$(printf '%s' "$text" | iconv -f UTF-8 -t "$codepage" | basenc --base2msbf -w0)
    got=$(convert_from_clipboard text "$text")
    [[ "$got" == "$digits" ]] || fail "digits under $locale: '$got', expected '$digits'"
    got=$(convert_from_clipboard binary "$got")
    [[ "$got" == "$text" ]] || fail "text back under $locale: '$got', expected '$text'"
    click "${input_area[@]}"
    xdotool key alt+c
    expect_exit
}
step "Russian under ru_RU.UTF-8, Polish under pl_PL.UTF-8, Thai under th_TH.UTF-8"
roundtrip_in_locale ru_RU.UTF-8 CP1251 "Привет, мир"
roundtrip_in_locale pl_PL.UTF-8 CP1250 "Zażółć gęślą jaźń"
roundtrip_in_locale th_TH.UTF-8 CP874 "สวัสดีครับ"

step "with a screen reader listening: Clear, type, Convert, and the program lives on"
# A session bus of our own; the accessibility bus starts on it when the listener first asks for it.
start_session_bus "$work"
"$(dirname "$0")/atspi_listener.py" > "$work/heard" 2> "$work/listener.log" &
listener=$!
wait_until 'the listener did not start: $(cat "$work/listener.log")' grep -q '^ready' "$work/heard"
start_zerone
click "${clear_btn[@]}"
click "${input_area[@]}"
xdotool type --delay 50 "Hi"
click "${convert_btn[@]}"
kill -0 "$app" 2> /dev/null || fail "the program died with a screen reader listening"
convert_hi "with a screen reader"
wait_until 'the listener heard no Convert: $(cat "$work/heard")' grep -q '^object:text-changed:insert 0 16$' "$work/heard"
grep -q '^object:text-changed:delete 0 29$' "$work/heard" || fail "the listener heard no Clear: $(cat "$work/heard")"
click "${input_area[@]}"
xdotool key alt+c
expect_exit
echo "end-to-end: all steps passed"
