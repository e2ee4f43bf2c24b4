#!/usr/bin/env bash
# Prints the calculation's and the command-line tool's speed:
#   - BuildBlockTable tables per second on one core (Google Benchmark);
#   - ipblocks-cli on 1,000,000 standard-input lines in each output mode,
#     written to /dev/null: lines and bytes per second (hyperfine);
#   - one address as an argument, beside sipcalc on the same address;
#   - peak memory on one line of 1, 10 and 100 MB.
# Reports only; nothing here fails on a figure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

build=${BUILD_DIR:-build-bench}
# Built as the package is: Debian's flags, the C++ runtime shared.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPBLOCKS_BENCH=ON -DIPBLOCKS_TESTS=OFF \
      -DIPBLOCKS_GUI=OFF -DIPBLOCKS_DPKG_BUILDFLAGS=ON >/dev/null
cmake --build "$build" >/dev/null
cli=$build/bin/ipblocks-cli

echo "== BuildBlockTable, one core"
taskset -c 0 "$build/bin/calc_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | grep -E '^(Benchmark|BM_.*(median|cv))'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/lines.txt" <<'PY'
import random, sys
random.seed(20261215)
with open(sys.argv[1], "w") as out:
    for _ in range(1_000_000):
        out.write("%d.%d.%d.%d\n" % tuple(random.randrange(256) for _ in range(4)))
PY
input_bytes=$(stat -c %s "$work/lines.txt")

echo
echo "== ipblocks-cli, 1,000,000 lines on standard input, output to /dev/null"
printf '%-8s %12s %14s %14s %14s\n' mode seconds lines/s "input MB/s" "output MB/s"
for mode in --json --tsv table; do
    args=()
    [[ $mode != table ]] && args=("$mode")
    output_bytes=$("$cli" "${args[@]}" <"$work/lines.txt" | wc -c)
    hyperfine --style none --runs 5 --warmup 1 --export-json "$work/run.json" \
        "$cli ${args[*]} <$work/lines.txt >/dev/null" >/dev/null
    python3 - "$work/run.json" "$mode" "$input_bytes" "$output_bytes" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
seconds = result["median"]
mode, inp, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
print(f"{mode:<8} {seconds:12.3f} {1e6 / seconds:14,.0f} {inp / seconds / 1e6:14.1f} {out / seconds / 1e6:14.1f}")
PY
done

echo
echo "== ipblocks-cli, one long line on standard input"
python3 bench/cli-long-lines.py "$cli"

echo
echo "== One address as an argument (process start included), beside an empty C and C++ program"
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
cc -O2 "$work/empty.c" -o "$work/empty-c"
c++ -O2 -x c++ "$work/empty.c" -o "$work/empty-c++" -Wl,--no-as-needed -lstdc++
hyperfine --style basic -N --runs 300 --warmup 20 "$cli 192.168.1.10" "sipcalc 192.168.1.10" \
    "$work/empty-c" "$work/empty-c++" 2>/dev/null | grep -vE '^\s*$'
