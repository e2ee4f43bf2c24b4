#!/usr/bin/env bash
# Renders the window after 192.168.1.10, against a local banner page, to a PNG
# (docs/screenshot.png unless named). Runs in a loopback-only network under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
scale=${QT_SCALE_FACTOR:-1}
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" xvfb xauth iproute2 openbox xdotool imagemagick python3

port=8765
build="build-shot"
cmake -S . -B "$build" -G Ninja -DIPBLOCKS_TESTS=OFF -DMAKER_HOST=127.0.0.1:$port >/dev/null
cmake --build "$build" >/dev/null

# As root (as here) the browser's helpers cannot run in their sandbox; the
# banner is shown all the same only because this is asked for by name.
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<INNER
set -eu
python3 scripts/banner-server.py $port docs >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 0.5
QT_SCALE_FACTOR=$scale $build/bin/ipblocks >/dev/null 2>&1 &
# Give the engine time to start and draw the banner.
sleep 3
window=\$(xdotool search --sync --onlyvisible --class ipblocks | head -n 1)
xdotool windowactivate --sync "\$window" type --delay 30 192.168.1.10
xdotool key Return
sleep 1.5
import -window "\$window" -frame "$out"
kill %1 %2 %3
INNER
unshare -n sh -c "ip link set lo up && xvfb-run -a -s '-screen 0 1400x1000x24' bash '$inner'"
echo "wrote $out"
