# shellcheck shell=bash
# shown_on SOCKET PROGRAM PROTOCOL: runs PROGRAM as a Wayland client of the
# compositor at SOCKET (started with start_compositor, tests/lib/compositor.sh)
# with its protocol log in PROTOCOL, until it has been shown (the compositor
# has configured the window and the client has drawn it) and a moment more
# for the messages that follow; then ends both. Sourced by the compositors'
# tests.
shown_on() {
    local socket=$1 program=$2 protocol=$3 app
    WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client IPBLOCKS_NO_BANNER=1 \
        "$program" 2>"$protocol" &
    app=$!
    wait_for 10 grep -q 'ack_configure' "$protocol"
    sleep 1
    # shellcheck disable=SC2154 # set by start_compositor
    kill "$app" "$compositor"
    wait
}
