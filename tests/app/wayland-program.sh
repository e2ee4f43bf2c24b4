#!/usr/bin/env bash
# The real program as a Wayland client of a headless Weston, with no X
# display: it fetches its banner from its loopback server, names its desktop
# entry as its app id, has a surface of the client area plus its own title
# bar and that one size, and maps no OpenGL, EGL or Vulkan driver.
# usage: wayland-program.sh PROGRAM HOST:PORT BANNER_SERVER
set -euo pipefail
program=$1 port=${2##*:} server=$3
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
source "$here/one-size.sh"
printf '<!doctype html><body style="background:#00c000">banner</body>\n' >"$work/portbanner.asp"
python3 "$server" "$port" "$work" 2>"$work/requests" &
server_pid=$!
sleep 0.5

cat >"$work/run.sh" <<INNER
source "$here/../lib/wait-for.sh"
WAYLAND_DEBUG=client QTWEBENGINE_DISABLE_SANDBOX=1 "$program" 2>"$work/protocol" &
app=\$!
wait_for 10 grep -q 'GET /portbanner.asp' "$work/requests"
sleep 2
cat /proc/\$app/maps >"$work/maps"
kill \$app
INNER
"$here/../with-weston.sh" bash "$work/run.sh"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
grep -q 'GET /portbanner.asp' "$work/requests" || fail "the banner was not fetched"
grep -q 'set_app_id("org.ipblocks.ipblocks")' "$work/protocol" || fail "no app id naming the desktop entry"
grep -q 'set_window_geometry(0, 0, 548, 427)' "$work/protocol" ||
    fail "the surface is not 548x399 plus its 28-pixel title bar"
one_size "$work/protocol" || failed=1
# A driver is loaded when GL or Vulkan is asked for. A library that a mapped
# one links was loaded with it, not as a driver: Debian 13's engine links
# libgbm.
driver='(libEGL_[a-z]+|_dri|libgbm|libgallium|libLLVM|libvulkan_[a-z]+)[^/]*\.so'
mapped=$(grep -oE '/[^ ]+\.so[^ /]*$' "$work/maps" | sort -u)
linked=$(grep -vE "$driver" <<<"$mapped" | xargs ldd 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' |
         xargs realpath | sort -u)
drivers=$(grep -E "$driver" <<<"$mapped" | grep -vxF -f <(echo "$linked") || true)
[[ -z $drivers ]] || fail "OpenGL, EGL or Vulkan drivers mapped: $drivers"
[[ $failed -eq 0 ]] && echo "on Wayland: banner fetched, app id set, one size 548x427, no GL, EGL or Vulkan driver"
exit $failed
