#!/usr/bin/env bash
# Builds the program and starts it. Installs what it needs on Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

build=${BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DIPBLOCKS_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
"$build/bin/ipblocks-cli" "${@:-192.168.1.10}"
