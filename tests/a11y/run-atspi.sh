#!/usr/bin/env bash
# Runs atspi-test.py against PROGRAM with the accessibility bus up, under Xvfb,
# and with a desktop opener that only records what it is asked to open.
# usage: run-atspi.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" && mkdir -m 700 "$work/runtime"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
echo "\$@" >>"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
# A runtime folder of its own: the accessibility bus's socket in it is named
# after the display alone.
export PATH="$work/bin:$PATH" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
       IPBLOCKS_NO_BANNER=1 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
# shellcheck disable=SC2016 # the script is the inner shell's
"$here/../with-xvfb.sh" dbus-run-session -- sh -c '
    . "$3"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    wait_for 10 test -S "$XDG_RUNTIME_DIR/at-spi/bus_${DISPLAY#:}"
    exec /usr/bin/python3 "$0" "$1" "$2"' "$here/atspi-test.py" "$program" "$work/opened" \
    "$here/../lib/wait-for.sh"
