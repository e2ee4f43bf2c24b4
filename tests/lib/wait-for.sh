# shellcheck shell=sh
# wait_for [-p PID] SECONDS COMMAND...: runs COMMAND every 0.05 s until it
# succeeds (status 0) or SECONDS have passed (status 1); with -p, gives up
# at once (status 2) when process PID has ended, as a server that failed to
# start has. Sourced by the shell tests, in sh or bash.
wait_for() {
    _wait_for_pid=
    if [ "$1" = -p ]; then
        _wait_for_pid=$2
        shift 2
    fi
    _wait_for_tries=$(($1 * 20))
    shift
    while [ "$_wait_for_tries" -gt 0 ]; do
        "$@" && return 0
        if [ -n "$_wait_for_pid" ] && ! kill -0 "$_wait_for_pid" 2>/dev/null; then
            return 2
        fi
        _wait_for_tries=$((_wait_for_tries - 1))
        sleep 0.05
    done
    return 1
}
