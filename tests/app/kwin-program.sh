#!/usr/bin/env bash
# The real program as a Wayland client of KWin (nested in an Xvfb), which puts
# its own title bar on any window that asks for a decoration without saying
# which kind, and offers maximize (Meta+PgUp) and resize for any window whose
# maximum size is not its minimum. The window asks for no decoration: it
# shows one title bar, its own, its surface is the client area plus that
# bar, and it has that one size.
# usage: kwin-program.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$(realpath "$0")")
kwin=$(command -v kwin_wayland) || { echo "SKIP: kwin_wayland is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# A copy: the installed one carries a file capability that containers refuse.
cp "$kwin" "$work/kwin_wayland"
source "$here/one-size.sh"

cat >"$work/run.sh" <<INNER
source "$here/../lib/compositor.sh"
source "$here/shown-on.sh"
export XDG_RUNTIME_DIR="$work/runtime"
start_compositor 10 kwin-test "$work/kwin.log" \
    "$work/kwin_wayland" --x11-display "\$DISPLAY" --no-lockscreen --socket kwin-test
shown_on kwin-test "$program" "$work/protocol"
INNER
"$here/../with-xvfb.sh" bash "$work/run.sh" || true

failed=0
fail() { echo "FAIL: $*"; failed=1; }
grep -q 'global([0-9]*, "zxdg_decoration_manager_v1"' "$work/protocol" ||
    fail "KWin offered no decoration protocol, so this test shows nothing: $(tail -n 5 "$work/kwin.log")"
grep -q 'ack_configure' "$work/protocol" || fail "the window was never shown"
# Mode 2 is server-side: KWin's title bar above the window's own.
if grep -qE 'zxdg_toplevel_decoration_v1@[0-9]+\.configure\(2\)' "$work/protocol"; then
    fail "KWin decorates the window: two title bars"
fi
grep -q 'set_window_geometry(0, 0, 548, 427)' "$work/protocol" ||
    fail "the surface is not 548x399 plus its 28-pixel title bar"
one_size "$work/protocol" || failed=1
[[ $failed -eq 0 ]] && echo "on KWin: no decoration asked for, one title bar, one size 548x427"
exit $failed
