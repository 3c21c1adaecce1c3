# Shared by the scripts that drive the real program in a private X server (sourced, not run).

# Starts Xvfb with a screen of SIZE (e.g. 1280x800) and exports DISPLAY; its log goes to LOG. Xvfb picks a
# free display itself and writes the number once it accepts clients. Sets `xvfb` to its process id;
# returns non-zero when it did not start.
start_xvfb() {
    local size=$1 log=$2 displayfile
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$displayfile" > "$log" 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
    [[ -s "$displayfile" ]] || { rm -f "$displayfile"; return 1; }
    export DISPLAY=:$(cat "$displayfile")
    rm -f "$displayfile"
}

# Waits up to a minute for the program's window (the title matching PATTERN, by default the program's own)
# to show; sets `win` (empty when it never showed). The sanitizers' build starts slowly on a loaded machine:
# 15 s were once too few.
wait_for_window() {
    local pattern=${1:-'^Zerone 0\.1$'} deadline=$((SECONDS + 60))
    win=
    while ((SECONDS < deadline)); do
        win=$(xdotool search --onlyvisible --name "$pattern" 2> /dev/null | head -1 || true)
        [[ -n "$win" ]] && break
        sleep 0.1
    done
}

# Starts a session bus of its own, in a process group of its own so that what it starts (the accessibility
# bus) ends with it, and exports DBUS_SESSION_BUS_ADDRESS. Sets `bus` to its process id; `stop_session_bus`
# ends the group. WORK is a folder for its address and process id.
start_session_bus() {
    local work=$1
    setsid dbus-daemon --session --fork --print-address=3 --print-pid=4 3> "$work/bus.address" 4> "$work/bus.pid"
    bus=$(cat "$work/bus.pid")
    export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
}
stop_session_bus() {
    [[ -n "${bus:-}" ]] && kill -- "-$(ps -o pgid= "$bus" | tr -d ' ')" 2> /dev/null || true
}

# Prints the window that owns the X selection NAME (for example CLIPBOARD_MANAGER), 0x0 when none does.
selection_owner() {
    /usr/bin/python3 - "$1" << 'PYTHON'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
display = x11.XOpenDisplay(None)
print(hex(x11.XGetSelectionOwner(display, x11.XInternAtom(display, sys.argv[1].encode(), 0))) if display else "0x0")
PYTHON
}

# A step of a test, said in its log.
step() { echo "-- $*"; }

# Runs COMMAND... until it succeeds, for at most 60 s (the sanitized build on a busy machine is slow); calls
# the script's own `fail` with WHAT, expanded then (so it may show what is there), when it never does. Every
# step of a test waits for what it checks this way, never for a fixed time.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$(eval "echo \"$what\"")"
}
