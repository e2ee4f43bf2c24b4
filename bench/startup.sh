#!/usr/bin/env bash
# Start-up, memory and banner figures for the program, a plain Qt window (the
# floor) and the same window with a QWebEngineView made the default way.
# Runs them in turn, RUNS counted runs after a warm-up, under Xvfb in a
# network namespace with only loopback, against a local banner server; then
# the program and the floor as Wayland clients of a headless Weston.
# Reports only; nothing here fails on a figure.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-10}
port=8765
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" xvfb xauth iproute2 libxcb-damage0-dev \
    weston

build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPBLOCKS_BENCH=ON -DIPBLOCKS_TESTS=OFF \
      -DMAKER_HOST=127.0.0.1:$port >/dev/null
cmake --build "$build" >/dev/null
bin=$(realpath "$build/bin")

# As root (as here) the browser's helpers cannot run in their sandbox; the
# banner is shown all the same only because this is asked for by name.
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '<!doctype html><body style="margin:0;background:#00c000"></body>\n' >"$work/portbanner.asp"
cat >"$work/inner.sh" <<INNER
python3 scripts/banner-server.py $port "$work" >/dev/null 2>&1 &
sleep 0.3
# The browser's helpers outlive their program by a moment; the next program
# must not start while they still take the CPU. Only this run's are waited
# for (it has a session of its own): other programs' helpers on the machine
# are not its own.
settle() { for i in \$(seq 50); do pgrep -s 0 -f QtWebEngineProcess >/dev/null || break; sleep 0.1; done; sleep 0.2; }
watch() { "$bin/xwatch" --banner-at 274,345 --banner-colour 00c000 -- "\$@" 2>/dev/null || echo "-1 -1 0 0 0 0 0"; settle; }
for run in \$(seq 0 $runs); do
    echo "ipblocks \$run \$(watch "$bin/ipblocks")"
    echo "floor \$run \$("$bin/xwatch" -- "$bin/bench_floor" 2>/dev/null)"; settle
    echo "default \$run \$(watch "$bin/bench_default_embedding" http://127.0.0.1:$port/portbanner.asp)"
done
kill %1
INNER
unshare -n sh -c "ip link set lo up && xvfb-run -a -s '-screen 0 1280x1024x24' setsid -w bash '$work/inner.sh'" >"$work/runs.txt"

# On Wayland the first paint is the first commit of a buffer, seen in the
# client's own protocol log; the banner's pixels cannot be read there.
cat >"$work/wayland.sh" <<INNER
python3 scripts/banner-server.py $port "$work" >/dev/null 2>&1 &
sleep 0.3
settle() { for i in \$(seq 50); do pgrep -s 0 -f QtWebEngineProcess >/dev/null || break; sleep 0.1; done; sleep 0.2; }
for run in \$(seq 0 $runs); do
    echo "ipblocks-wayland \$run \$(python3 bench/startup/wlwatch.py -- "$bin/ipblocks")"; settle
    echo "floor-wayland \$run \$(python3 bench/startup/wlwatch.py -- "$bin/bench_floor")"; settle
done
kill %1
INNER
unshare -n sh -c "ip link set lo up && tests/with-weston.sh setsid -w bash '$work/wayland.sh'" >>"$work/runs.txt"

python3 - "$work/runs.txt" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, run, *values = line.split()
    if int(run) == 0:
        continue  # warm-up
    rows.setdefault(name, []).append([float(v) for v in values])

fields = ["first paint ms", "banner drawn ms", "RSS at paint MB", "PSS at paint MB",
          "RSS 3 s later MB", "PSS 3 s later MB", "helpers' PSS MB"]
scale = [1, 1, 1 / 1024, 1 / 1024, 1 / 1024, 1 / 1024, 1 / 1024]
print(f"{len(rows['floor'])} counted runs each, programs in turn\n")
print(f"{'':18}" + "".join(f"{n:>22}" for n in rows))
for i, field in enumerate(fields):
    cells = []
    for name in rows:
        values = [r[i] * scale[i] for r in rows[name] if r[i] >= 0]
        cells.append(f"{statistics.median(values):8.1f} ({min(values):.1f}-{max(values):.1f})" if values else "-")
    print(f"{field:18}" + "".join(f"{c:>22}" for c in cells))

def paired(a, b, i):
    return statistics.median(x[i] / y[i] for x, y in zip(rows[a], rows[b]) if x[i] > 0 and y[i] > 0)

def total_pss(name):
    return [r[5] + r[6] for r in rows[name]]

print("\nratios, paired run by run (median)")
print(f"  first paint, ipblocks / floor:            {paired('ipblocks', 'floor', 0):.2f}  (target <= 1.15)")
print(f"  own PSS at paint, ipblocks / floor:       {paired('ipblocks', 'floor', 3):.2f}  (target <= 1.2)")
print(f"  own RSS at paint, ipblocks / floor:       {paired('ipblocks', 'floor', 2):.2f}")
print(f"  banner drawn, ipblocks / default:         {paired('ipblocks', 'default', 1):.2f}  (target <= 1.0)")
ratio = statistics.median(a / b for a, b in zip(total_pss('ipblocks'), total_pss('default')))
print(f"  all processes' PSS, ipblocks / default:   {ratio:.2f}  (target <= 0.75)")

def median(name, i):
    return statistics.median(r[i] for r in rows[name] if r[i] >= 0)

print("\non Wayland (medians; runs apart from the X11 ones)")
print(f"  first paint, ipblocks / floor on Wayland: {paired('ipblocks-wayland', 'floor-wayland', 0):.2f}  (target <= 1.15, paired)")
print(f"  own PSS at paint, Wayland / X11:          {median('ipblocks-wayland', 3) / median('ipblocks', 3):.2f}  (target <= 1.1)")
print(f"  own PSS 3 s later, Wayland / X11:         {median('ipblocks-wayland', 5) / median('ipblocks', 5):.2f}  (target <= 1.1)")
PY

echo
echo "== response of the real window (offscreen)"
IPBLOCKS_NO_BANNER=1 QT_QPA_PLATFORM=offscreen "$bin/response_bench" -median 5 2>&1 \
    | grep -E 'msecs per iteration|resident memory' | sed 's/^QINFO.*() //'
