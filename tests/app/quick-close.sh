#!/usr/bin/env bash
# The real program as a Wayland client of a headless Weston, its banner
# loaded from its loopback server: Close ends the process at once, browser
# engine and Wayland connection included. Prints how long it took.
# usage: quick-close.sh PROGRAM HOST:PORT BANNER_SERVER
set -euo pipefail
program=$1 port=${2##*:} server=$3
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
printf '<!doctype html><body style="background:#00c000">banner</body>\n' >"$work/portbanner.asp"
python3 "$server" "$port" "$work" 2>"$work/requests" &
server_pid=$!

# As root, the browser's helpers cannot run in their sandbox: this test opts
# out of it by name.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QTWEBENGINE_DISABLE_SANDBOX=1
# shellcheck disable=SC2016 # the script is the inner shell's
"$here/../with-weston.sh" dbus-run-session -- sh -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    sleep 1
    exec /usr/bin/python3 "$0" "$1" "$2"' "$here/quick-close.py" "$program" "$work/requests"
