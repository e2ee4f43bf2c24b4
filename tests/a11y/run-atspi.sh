#!/usr/bin/env bash
# Runs atspi-test.py against PROGRAM with the accessibility bus up, under Xvfb,
# and with a desktop opener that only records what it is asked to open.
# usage: run-atspi.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
echo "\$@" >>"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
       IPBLOCKS_NO_BANNER=1 QT_QPA_PLATFORM=xcb
"$here/../with-xvfb.sh" dbus-run-session -- sh -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    sleep 1
    exec /usr/bin/python3 "$0" "$1" "$2"' "$here/atspi-test.py" "$program" "$work/opened"
