#!/usr/bin/env bash
# Without a display to open, the program says so in one line naming what it
# tried, and exits with status 1 (not Qt's abort); a platform plugin asked for
# that is not there is named in the line instead.
# usage: start-without-display.sh PROGRAM
set -uo pipefail
program=$1
failed=0
check() {
    local what=$1 expected=$2
    shift 2
    local err status
    err=$(env "$@" "$program" 2>&1 >/dev/null)
    status=$?
    if [[ $status -ne 1 || $err != "$expected" ]]; then
        echo "FAIL: $what: status $status, said:"
        echo "$err"
        failed=1
    else
        echo "ok: $what"
    fi
}
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
check "no display at all" \
    "ipblocks: no display could be opened (DISPLAY is not set; WAYLAND_DISPLAY is not set)" \
    -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
check "a display that is not there" \
    "ipblocks: no display could be opened (DISPLAY=:79; WAYLAND_DISPLAY is not set)" \
    -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:79
check "a Wayland socket that is not there" \
    "ipblocks: no display could be opened (DISPLAY is not set; WAYLAND_DISPLAY=wayland-79)" \
    -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-79 XDG_RUNTIME_DIR="$runtime"
# A plugin asked for that is not there is named, not taken for a display.
err=$(env -u QT_QPA_PLATFORM DISPLAY=:79 "$program" -platform bogus 2>&1 >/dev/null)
status=$?
if [[ $status -ne 1 || $err != "ipblocks: -platform bogus: no such Qt platform plugin (there are "*xcb*")" ]]; then
    echo "FAIL: -platform bogus: status $status, said:"
    echo "$err"
    failed=1
else
    echo "ok: -platform bogus"
fi
exit $failed
