#!/usr/bin/env bash
# Runs COMMAND as a Wayland client of a headless Weston of its own (software
# rendering, a runtime folder and socket of its own), with no X display.
# usage: with-weston.sh COMMAND ARGS...
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston=
trap '[[ -z $weston ]] || kill "$weston" 2>/dev/null; rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --width=1280 \
    --height=800 --socket=wayland-test --idle-time=0 >"$runtime/log" 2>&1 &
weston=$!
for _ in $(seq 100); do
    [[ -S $runtime/wayland-test ]] && break
    kill -0 "$weston" 2>/dev/null || { cat "$runtime/log" >&2; exit 1; }
    sleep 0.05
done
[[ -S $runtime/wayland-test ]] || { echo "Weston did not start" >&2; exit 1; }
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
unset DISPLAY
status=0
"$@" || status=$?
if [[ $status -ne 0 ]]; then
    echo "--- Weston said:" >&2
    tail -n 20 "$runtime/log" >&2
fi
exit "$status"
