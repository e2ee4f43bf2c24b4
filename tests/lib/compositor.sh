# shellcheck shell=bash
# start_compositor SECONDS SOCKET LOG COMMAND...: starts the Wayland
# compositor COMMAND in the background, its output in LOG, and waits up to
# SECONDS for its socket SOCKET in $XDG_RUNTIME_DIR. Sets `compositor` to its
# pid. Status 0 once the socket is there; otherwise that of wait_for (1: the
# time passed, 2: the compositor ended). Sourced, in bash.
# shellcheck source=tests/lib/wait-for.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/wait-for.sh"
start_compositor() {
    _compositor_seconds=$1 _compositor_socket=$2 _compositor_log=$3
    shift 3
    "$@" >"$_compositor_log" 2>&1 &
    compositor=$!
    wait_for -p "$compositor" "$_compositor_seconds" test -S "$XDG_RUNTIME_DIR/$_compositor_socket"
}
