#!/usr/bin/env bash
# A copy outlives the program under the desktops' clipboard managers, as a GTK or Qt program's does: with
# parcellite, and with MATE's settings daemon (the same clipboard code as GNOME's), the real program copies
# digits in a private Xvfb, closes with Alt+C, and xclip then reads exactly those digits.
# Usage: managers.sh PATH_TO_ZERONE
set -euo pipefail
zerone=$1
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x11.sh"
xvfb=
bus=
manager=
app=
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2> /dev/null || true
    [[ -n "$manager" ]] && kill "$manager" 2> /dev/null || true
    stop_session_bus
    [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null || true
    pkill -f "xclip -selection clipboard -i $work" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$work"/*.log >&2 2> /dev/null || true
    exit 1
}
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.3; }
paste_btn=(61 256); clear_btn=(141 256); convert_btn=(221 256); input_area=(124 139); copy_btn=(333 258)

# Copies the digits of TEXT (given to the program through the clipboard, or typed when short) and closes the
# program; prints what xclip reads from the clipboard afterwards.
copy_and_close() {
    local text=$1
    "$zerone" >> "$work/zerone.log" 2>&1 &
    app=$!
    wait_for_window
    [[ -n "$win" ]] || fail "no window"
    xdotool windowfocus --sync "$win"
    click "${clear_btn[@]}"
    if (( ${#text} <= 8 )); then
        click "${input_area[@]}"
        xdotool type --delay 50 "$text"
    else
        printf '%s' "$text" > "$work/text"
        xclip -selection clipboard -i "$work/text" > /dev/null 2>&1
        sleep 0.3
        click "${paste_btn[@]}"
        pkill -f "xclip -selection clipboard -i $work/text" || true
    fi
    click "${convert_btn[@]}"
    click "${copy_btn[@]}"
    click "${input_area[@]}"
    xdotool key alt+c
    for _ in $(seq 150); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
    kill -0 "$app" 2> /dev/null && fail "the program did not end"
    wait "$app" || fail "the program's exit status: $?"
    app=
    sleep 1
    timeout 20 xclip -selection clipboard -o 2> /dev/null || true
}

# Checks that a short copy and one of LONG characters (eight digits each) outlive the program.
check_manager() {
    local name=$1 length=$2 long digits got
    echo "-- $name" >&2
    got=$(copy_and_close Hi)
    [[ "$got" == "0100100001101001" ]] || fail "$name: after the end the clipboard holds '${got:0:80}'"
    long=$(head -c "$length" /dev/zero | tr '\0' 'A')
    digits=$(printf '%s' "$long" | basenc --base2msbf -w0)
    got=$(copy_and_close "$long")
    [[ "$got" == "$digits" ]] || fail "$name: after the end of a copy of ${#digits} digits the clipboard holds ${#got}"
}

start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"

for name in ${MANAGERS:-parcellite mate-settings-daemon}; do
    case $name in
    parcellite)
        parcellite -n > "$work/parcellite.log" 2>&1 &
        manager=$!
        sleep 2
        ;;
    mate-settings-daemon)
        # It needs a session bus; its clipboard plugin owns CLIPBOARD_MANAGER.
        start_session_bus "$work"
        mate-settings-daemon > "$work/mate.log" 2>&1 &
        manager=$!
        for _ in $(seq 100); do
            timeout 2 xclip -selection CLIPBOARD_MANAGER -o -t TARGETS 2>&1 | grep -q 'not available' && break
            sleep 0.1
        done
        ;;
    esac
    # MATE's manager keeps no copy that comes in pieces, a GTK program's neither (over 262,144 bytes):
    # the long copy stays under that there.
    [[ $name == parcellite ]] && length=100000 || length=25000
    check_manager "$name" "$length"
    kill "$manager"
    manager=
done
echo "clipboard managers: the copy outlived the program"
