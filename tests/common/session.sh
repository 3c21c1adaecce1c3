# Shared by the test wrappers (sourced, not run): the command under test runs in a session of its own, so
# that everything it starts, in whatever process group, is found by that session's id and ended with it.

# Re-runs the calling script in a new session unless it leads one already (setsid forks when it must, and
# then waits, passing the exit status on).
own_session() {
    [[ $(ps -o sid= -p $$ | tr -d ' ') == "$$" ]] || exec setsid -w "$0" "$@"
}

# Ends every process of this session but this shell: asked first (stopped ones are woken to hear it), then
# killed after 2 s.
end_session() {
    local pids
    pids=$(ps -e -o pid=,sid= | awk -v s=$$ '$2 == s && $1 != s { print $1 }')
    [[ -n "$pids" ]] || return 0
    kill -TERM $pids 2> /dev/null || true
    kill -CONT $pids 2> /dev/null || true
    for _ in $(seq 20); do
        # Those still there, not counting the ended ones their parents have yet to collect.
        pids=$(for p in $pids; do grep -qs '^State:[[:space:]]*[^Z]' /proc/"$p"/status && echo "$p"; done || true)
        [[ -n "$pids" ]] || return 0
        sleep 0.1
    done
    kill -KILL $pids 2> /dev/null || true
}
