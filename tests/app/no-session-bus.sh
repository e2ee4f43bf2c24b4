#!/usr/bin/env bash
# Without a session bus the program starts none: libdbus would otherwise run
# dbus-launch, which leaves a daemon running after the program ends and notes
# it in the home folder.
# usage: no-session-bus.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR HOME="$work/home" IPBLOCKS_NO_BANNER=1 \
    QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$(dirname "$0")/../with-xvfb.sh" \
    strace -f -qq -e trace=execve -o "$work/trace" timeout 4 "$program" >/dev/null 2>"$work/err" || true

grep -q "execve(\"$program\"" "$work/trace" || { cat "$work/err"; fail "the program did not start"; }
started=$(grep -o 'execve("[^"]*"' "$work/trace" | sed 's/execve("//; s/"$//' |
          grep -v -x -e "$program" -e "$(command -v timeout)" | sort -u || true)
[[ -z $started ]] || fail "the program started other programs: $started"
leftovers=$(cd "$work/home" && find . -mindepth 1 | sort)
[[ -z $leftovers ]] || fail "the home folder got: $leftovers"
[[ $failed -eq 0 ]] && echo "no bus: nothing started, nothing written in the home folder"
exit $failed
