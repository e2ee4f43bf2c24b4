#!/usr/bin/env bash
# Renders the Windows window after 192.168.1.10, under Wine, to a PNG
# (docs/screenshot-windows.png unless named). Runs in a loopback-only network
# under Xvfb, with a Wine of its own. Wine has no HTML engine here (Wine
# Gecko is not packaged), so the banner strip stays blank.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot-windows.png}")
source scripts/packages.sh
scripts/ensure-packages.sh "${WINDOWS_PACKAGES[@]}" xvfb xauth iproute2 openbox xdotool imagemagick

port=8765
cmake --preset windows-x64 -DMAKER_HOST=127.0.0.1:$port >/dev/null
cmake --build --preset windows-x64 --target ipblocks >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine WINEDEBUG=-all
cat >"$work/inner" <<INNER
set -eu
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w
openbox >/dev/null 2>&1 &
sleep 2
/usr/lib/wine/wine64 build-windows-x64/bin/ipblocks.exe >/dev/null 2>&1 &
window=\$(xdotool search --sync --onlyvisible --name 'IP 計算' | head -n 1)
sleep 2
xdotool windowactivate --sync "\$window"
xdotool type --delay 30 192.168.1.10
xdotool key Return
sleep 1.5
import -window "\$window" -frame "$out"
/usr/lib/wine/wineserver -k
kill %1
INNER
unshare -n sh -c "ip link set lo up && xvfb-run -a -s '-screen 0 1400x1000x24' bash '$work/inner'"
echo "wrote $out"
