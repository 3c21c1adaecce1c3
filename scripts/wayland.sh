# Shared by the scripts that drive the real program under a private Wayland compositor (sourced, not run).

# Starts sway headless (no screen, no input devices, software rendering) in a runtime folder of its own and
# exports XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK (for swaymsg); its log goes to LOG. Sway refuses
# to run as root: there it runs in a user namespace as an ordinary user, which needs no user account. Sets
# `sway` to its process id; returns non-zero when it did not start within 15 s.
start_sway() {
    local log=$1 config ipc
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    config=$XDG_RUNTIME_DIR/sway.conf
    printf 'output HEADLESS-1 resolution 1280x800\nxwayland disable\ndefault_border normal\n' > "$config"
    local as_user=()
    if [[ $(id -u) -eq 0 ]]; then as_user=(unshare -U --map-user=1000 --map-group=1000); fi
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$config" > "$log" 2>&1 &
    sway=$!
    for _ in $(seq 150); do
        local socket
        socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-* 2> /dev/null | grep -v lock | head -1 || true)
        ipc=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2> /dev/null | head -1 || true)
        if [[ -n "$socket" && -n "$ipc" ]]; then
            export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc
            # One keyboard for the whole session: each new virtual keyboard loses its first key while the
            # compositor takes in its key map.
            wtype -s 100000000 &
            keyboard=$!
            return 0
        fi
        kill -0 "$sway" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}

stop_sway() {
    [[ -n "${keyboard:-}" ]] && kill "$keyboard" 2> /dev/null || true
    [[ -n "${sway:-}" ]] && kill "$sway" 2> /dev/null || true
    [[ -n "${sway:-}" ]] && wait "$sway" 2> /dev/null || true
    [[ -n "${XDG_RUNTIME_DIR:-}" ]] && rm -rf "$XDG_RUNTIME_DIR"
}
