#!/usr/bin/env bash
# Runs COMMAND as a Wayland client of a headless Weston of its own (software
# rendering, a runtime folder and socket of its own), with no X display.
# usage: with-weston.sh COMMAND ARGS...
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib/compositor.sh"
runtime=$(mktemp -d)
chmod 700 "$runtime"
compositor=
trap '[[ -z $compositor ]] || kill "$compositor" 2>/dev/null; rm -rf "$runtime"' EXIT
started=0
XDG_RUNTIME_DIR=$runtime start_compositor 5 wayland-test "$runtime/log" \
    weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 \
    --socket=wayland-test --idle-time=0 || started=$?
case $started in
    0) ;;
    2) cat "$runtime/log" >&2; exit 1 ;;
    *) echo "Weston did not start" >&2; exit 1 ;;
esac
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
unset DISPLAY
status=0
"$@" || status=$?
if [[ $status -ne 0 ]]; then
    echo "--- Weston said:" >&2
    tail -n 20 "$runtime/log" >&2
fi
exit "$status"
