#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for SECONDS (default 20) on its corpus. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

build=${BUILD_DIR:-build-fuzz}
# The preset's flags, with the release's own clang.
cmake --preset fuzz -B "$build" "-DCMAKE_CXX_COMPILER=clang++-$CLANG_VERSION" >/dev/null
# Quiet unless it fails: then what the compiler said.
if ! built=$(cmake --build "$build" 2>&1); then
    grep -E -A5 'error|FAILED' <<<"$built" >&2 || echo "$built" >&2
    exit 1
fi

for target in block_table extract_field cli_json cidr; do
    work=$(mktemp -d)
    cp fuzz/corpus/$target/* "$work"/
    echo "== fuzz_$target, ${seconds}s"
    status=0
    "$build/bin/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work" >"$work/log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$work/log" || true
    if [[ $status -ne 0 ]]; then
        grep -A30 -E '==[0-9]+==ERROR|deadly signal' "$work/log" | head -60 >&2
        echo "fuzz_$target found a fault (exit $status); the input is in $work" >&2
        exit 1
    fi
    rm -rf "$work"
done
