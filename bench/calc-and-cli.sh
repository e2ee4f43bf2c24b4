#!/usr/bin/env bash
# Prints the calculation's and the command-line tool's speed:
#   - BuildBlockTable tables per second on one core (Google Benchmark);
#   - ipblocks-cli on 1,000,000 standard-input lines in each output mode,
#     written to /dev/null: lines and bytes per second (hyperfine);
#   - ipblocks-cli --block and --range --json on 1,000,000 lines each;
#   - ipblocks-cli beside iprange, alternately on the same seeded inputs:
#     CPU-time ratios for ranges to CIDR, aggregation and --except, and the rates of
#     --block --json and the nine rows' --json (bench/versus-iprange.py);
#   - ipblocks-cli --in beside grepcidr and grep -F, alternately on the same
#     seeded log of 3,000,000 lines: CPU-time ratios, MB/s and peak memory
#     (bench/versus-grepcidr.py);
#   - ipblocks-cli --list beside prips, alternately on the same seeded /8s and
#     ranges: CPU-time ratios (bench/versus-prips.py);
#   - one address, and one block, as an argument, beside sipcalc on the same;
#   - peak memory on one line of 1, 10 and 100 MB.
# Reports only; nothing here fails on a figure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

build=${BUILD_DIR:-build-bench}
# Built as CMake's packages are: Debian's flags, the C++ runtime linked in;
# and the tool again as Debian's package builds it, with the shared runtime.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPBLOCKS_BENCH=ON -DIPBLOCKS_TESTS=OFF \
      -DIPBLOCKS_GUI=OFF -DIPBLOCKS_DPKG_BUILDFLAGS=ON >/dev/null
cmake --build "$build" >/dev/null
cli=$build/bin/ipblocks-cli
cmake -S . -B "$build-shared" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPBLOCKS_TESTS=OFF -DIPBLOCKS_GUI=OFF \
      -DIPBLOCKS_DPKG_BUILDFLAGS=ON -DIPBLOCKS_STATIC_CXX_RUNTIME=OFF >/dev/null
cmake --build "$build-shared" --target ipblocks-cli >/dev/null
cli_shared=$build-shared/bin/ipblocks-cli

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

python3 - "$work/blocks.txt" "$work/ranges.txt" <<'PY'
import ipaddress, random, sys
random.seed(20261215)
with open(sys.argv[1], "w") as blocks, open(sys.argv[2], "w") as ranges:
    for _ in range(1_000_000):
        if random.random() < 0.8:
            address = ".".join(str(random.randrange(256)) for _ in range(4))
            blocks.write(f"{address}/{random.randrange(33)}\n")
            first = random.getrandbits(32)
            last = min(first + random.getrandbits(random.randrange(1, 32)), 2**32 - 1)
            ranges.write("-".join(".".join(str(v >> s & 255) for s in (24, 16, 8, 0))
                                  for v in (first, last)) + "\n")
        else:
            address = ":".join("%x" % random.getrandbits(16) for _ in range(8))
            blocks.write(f"{address}/{random.randrange(129)}\n")
            first = random.getrandbits(128)
            last = min(first + random.getrandbits(random.randrange(1, 128)), 2**128 - 1)
            ranges.write(f"{ipaddress.IPv6Address(first)}-{ipaddress.IPv6Address(last)}\n")
PY

echo
echo "== ipblocks-cli --json, 1,000,000 blocks and 1,000,000 ranges (a fifth IPv6) on standard input"
printf '%-8s %12s %14s\n' mode seconds lines/s
for mode in block range; do
    hyperfine --style none --runs 3 --warmup 1 --export-json "$work/run.json" \
        "$cli --$mode --json <$work/${mode}s.txt >/dev/null" >/dev/null
    python3 - "$work/run.json" "$mode" <<'PY'
import json, sys
seconds = json.load(open(sys.argv[1]))["results"][0]["median"]
print(f"{sys.argv[2]:<8} {seconds:12.3f} {1e6 / seconds:14,.0f}")
PY
done

echo
echo "== ipblocks-cli beside iprange, CPU time (user + system), median of 5 alternating runs"
python3 bench/versus-iprange.py "$cli" "$work"

echo
echo "== ipblocks-cli --in beside grepcidr and grep -F, CPU time (user + system), median of 5"
echo "   alternating runs"
python3 bench/versus-grepcidr.py "$cli" "$work"

echo
echo "== ipblocks-cli --list beside prips, CPU time (user + system), median of 5 alternating runs"
python3 bench/versus-prips.py "$cli"

echo
echo "== ipblocks-cli, one long line on standard input"
python3 bench/cli-long-lines.py "$cli"

echo
echo "== One address as an argument (process start included), beside an empty C and C++ program;"
echo "   the tool with the shared C++ runtime is Debian's package's"
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
cc -O2 "$work/empty.c" -o "$work/empty-c"
c++ -O2 -x c++ "$work/empty.c" -o "$work/empty-c++" -Wl,--no-as-needed -lstdc++
hyperfine --style basic -N --runs 300 --warmup 20 "$cli 192.168.1.10" "sipcalc 192.168.1.10" \
    "$cli_shared 192.168.1.10" \
    "$cli --block 10.0.0.200/26" "sipcalc 10.0.0.200/26" \
    "$work/empty-c" "$work/empty-c++" 2>/dev/null | grep -vE '^\s*$'
