#!/usr/bin/env bash
# The real program as a Wayland client of a headless mutter (GNOME's
# compositor), which offers maximize (Super+Up) and resize (Alt+F8) for any
# window whose maximum size is not its minimum. The window asks for one size.
# usage: mutter-program.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$(realpath "$0")")
command -v mutter >/dev/null || { echo "SKIP: mutter is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
source "$here/one-size.sh"

# mutter wants a session bus of its own.
cat >"$work/run.sh" <<INNER
source "$here/../lib/compositor.sh"
source "$here/shown-on.sh"
export XDG_RUNTIME_DIR="$work/runtime"
unset DISPLAY
start_compositor 10 mutter-test "$work/mutter.log" \
    mutter --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display mutter-test
shown_on mutter-test "$program" "$work/protocol"
INNER
dbus-run-session -- bash "$work/run.sh" 2>/dev/null || true

failed=0
fail() { echo "FAIL: $*"; failed=1; }
grep -q 'ack_configure' "$work/protocol" ||
    fail "the window was never shown: $(tail -n 5 "$work/mutter.log")"
one_size "$work/protocol" || failed=1
grep -q 'set_window_geometry(0, 0, 548, 427)' "$work/protocol" ||
    fail "the surface is not 548x399 plus its 28-pixel title bar"
[[ $failed -eq 0 ]] && echo "on mutter: one size, 548x427, offered no maximize or resize"
exit $failed
