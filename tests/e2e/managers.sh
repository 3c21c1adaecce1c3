#!/usr/bin/env bash
# A copy outlives the program under the desktops' clipboard managers wherever a GTK or Qt program's copy does.
# In a private Xvfb, with each manager running in turn (MATE's settings daemon, which has GNOME's clipboard
# code, and Xfce's clipman), a GTK 3 program, a plain Qt 6 program and the real Zerone each copy the
# same digits and end (Zerone closed with Alt+C); xclip and xsel then read the clipboard. The table of what
# survived is printed; the test fails where another program's copy survived and Zerone's did not, or where
# Zerone's short copy did not.
# Usage: managers.sh PATH_TO_ZERONE PATH_TO_QT_COPY
set -euo pipefail
zerone=$1
qt_copy=$2
gtk_copy=$(dirname "$0")/gtk_copy.py
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x11.sh"
xvfb=
bus=
manager=
app=
holder=
# xclip in the foreground holds FILE on the clipboard until another program takes it over (then it ends);
# `holder` is its process, the one this script ends.
hold() {
    [[ -n "$holder" ]] && kill "$holder" 2> /dev/null || true
    xclip -quiet -selection clipboard -i "$1" > /dev/null 2>&1 &
    holder=$!
}
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2> /dev/null || true
    [[ -n "$manager" ]] && kill "$manager" 2> /dev/null || true
    stop_session_bus
    [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null || true
    [[ -n "$holder" ]] && kill "$holder" 2> /dev/null || true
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

# X delivers events in order: what follows a click is handled after it, with no wait between.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# Runs COMMAND... until it succeeds, for at most SECONDS; false when it never does.
within() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
holds() { cmp -s <(timeout 5 xclip -selection "$1" -o 2> /dev/null) "$2"; }
# Whether the input area holds the text of FILE: selects it all with the keys and reads the selection.
input_holds() { xdotool key ctrl+a && holds primary "$1"; }
owned() { [[ "$(selection_owner CLIPBOARD)" != 0x0 ]]; }
paste_btn=(61 256); clear_btn=(141 256); convert_btn=(221 256); input_area=(124 139); copy_btn=(333 258)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to 15 s for the program PID to end; false when it did not. Sets `took` to the milliseconds since
# START (from now_ms).
wait_for_end() {
    local pid=$1 start=$2
    for _ in $(seq 150); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2> /dev/null && return 1
    took=$(($(now_ms) - start))
}

# Zerone converts the text of FILE and copies the digits, then closes with Alt+C. The text comes from xclip,
# which keeps the clipboard until Zerone's copy takes it (as when a user copies from a program still open).
zerone_copies() {
    local file=$1 start
    "$zerone" >> "$work/zerone.log" 2>&1 &
    app=$!
    wait_for_window
    [[ -n "$win" ]] || fail "no window"
    xdotool windowfocus --sync "$win"
    click "${clear_btn[@]}"
    hold "$file"
    within 20 holds clipboard "$file" || fail "xclip did not take the clipboard"
    click "${paste_btn[@]}"
    click "${input_area[@]}"
    within 60 input_holds "$file" || fail "Paste did not bring the text" # it comes in the background
    click "${convert_btn[@]}"
    click "${copy_btn[@]}"
    click "${input_area[@]}"
    sleep 0.7 # the copy is a second old at the end, as the other programs' are
    start=$(now_ms)
    xdotool key alt+c
    wait_for_end "$app" "$start" || fail "Zerone did not end"
    wait "$app" || fail "Zerone's exit status: $?"
    app=
}

# Another program copies the digits of FILE and ends a second later.
other_copies() {
    local program=$1 file=$2 start
    "$program" "$file" 1000 >> "$work/others.log" 2>&1 &
    app=$!
    start=$(($(now_ms) + 1000))
    wait_for_end "$app" "$start" || fail "$program did not end"
    wait "$app" || true
    app=
}

# Whether READER (xclip or xsel) reads exactly the digits in FILE from the clipboard.
reads() {
    local reader=$1 file=$2
    case $reader in
    xclip) timeout 20 xclip -selection clipboard -o > "$work/got" 2> /dev/null || true ;;
    xsel) timeout 20 xsel --clipboard --output > "$work/got" 2> /dev/null || true ;;
    esac
    cmp -s "$work/got" "$file"
}

start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"
printf '%-22s %9s  %-8s %-6s %-6s %s\n' manager digits program xclip xsel "ms to end" | tee "$work/table"
# Starts the clipboard manager NAME and waits until it is ready: owns CLIPBOARD_MANAGER. Sets `manager`. A
# manager that ends or is not ready in time is started again, up to three times: on a loaded machine MATE's
# once could not open the display. (CopyQ is not among them: it keeps no program's copy at exit, GTK's and
# Qt's included. Parcellite, which takes a copy by polling the clipboard twice a second, kept or lost any
# program's copy depending on when the program ended; Debian 13 no longer has it.)
start_manager() {
    local name=$1 attempt
    for attempt in 1 2 3; do
        launch_manager "$name"
        manager_ready "$name" && return 0
        echo "$name was not ready (attempt $attempt):" >&2
        cat "$work/manager.log" >&2 || true
        stop_manager
    done
    fail "$name did not start"
}
launch_manager() {
    case $1 in
    mate-settings-daemon) # its clipboard plugin owns CLIPBOARD_MANAGER; it needs a session bus
        start_session_bus "$work"
        "$(mate_settings_daemon)" > "$work/manager.log" 2>&1 &
        ;;
    xfce4-clipman)
        start_session_bus "$work"
        xfce4-clipman > "$work/manager.log" 2>&1 &
        ;;
    *) fail "no such manager: $1" ;;
    esac
    manager=$!
}
# MATE's settings daemon: on the PATH in Debian 12, in /usr/libexec in Debian 13.
mate_settings_daemon() {
    command -v mate-settings-daemon || echo /usr/libexec/mate-settings-daemon
}
manager_ready() {
    for _ in $(seq 100); do
        kill -0 "$manager" 2> /dev/null || return 1
        [[ "$(selection_owner CLIPBOARD_MANAGER)" != 0x0 ]] && return 0
        sleep 0.1
    done
    return 1
}
stop_manager() {
    kill "$manager" 2> /dev/null || true
    wait "$manager" 2> /dev/null || true
    manager=
    stop_session_bus
    bus=
}

# Each takes the copy when the program hands it over at its end.
for name in ${MANAGERS:-mate-settings-daemon xfce4-clipman}; do
    # Two characters, 25,000 (200,000 digits: one piece) and 100,000 (800,000 digits: in pieces), each under
    # a manager of its own: Xfce's ends after a few large copies.
    for length in 2 25000 100000; do
        start_manager "$name"
        tr -dc 'A-Za-z0-9 ' < /dev/urandom | head -c "$length" > "$work/text" || true
        basenc --base2msbf -w0 < "$work/text" > "$work/digits"
        others_kept=()
        for program in gtk qt zerone; do
            case $program in
            gtk) other_copies "$gtk_copy" "$work/digits" ;;
            qt) other_copies "$qt_copy" "$work/digits" ;;
            zerone) zerone_copies "$work/text" ;;
            esac
            within 5 owned || true # the manager has taken the copy over, or kept none
            row=()
            for reader in xclip xsel; do
                if reads "$reader" "$work/digits"; then row+=(kept); else row+=(lost); fi
            done
            printf '%-22s %9s  %-8s %-6s %-6s %s\n' "$name" "$(stat -c %s "$work/digits")" "$program" \
                "${row[@]}" "$took" | tee -a "$work/table"
            if ! kill -0 "$manager" 2> /dev/null; then
                [[ $program == zerone ]] && fail "$name ended during the copy of $program"
                # Another program's copy ended the manager: it counts as lost, and Zerone gets a new manager.
                echo "$name ended during the copy of $program; started again" | tee -a "$work/table"
                row=(lost lost)
                stop_manager
                start_manager "$name"
            fi
            if [[ $program != zerone ]]; then
                others_kept+=("${row[@]}")
                continue
            fi
            for k in 0 1; do
                if [[ ${row[k]} == lost ]] &&
                    { [[ ${others_kept[k]} == kept ]] || [[ ${others_kept[k + 2]} == kept ]] || ((length == 2)); }; then
                    fail "$name: Zerone's copy of $length characters is lost where the others' is not"
                fi
            done
        done
        stop_manager
    done
done
echo "clipboard managers: Zerone's copy outlived the program wherever another program's did"
