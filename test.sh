#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs on Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build=${BUILD_DIR:-build}
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
# Tests point the banner at servers of their own on 127.0.0.1; the program
# itself looks for its banner on a loopback port that a test serves.
cmake -S . -B "$build" -G Ninja -DIPBLOCKS_WERROR=$werror -DIPBLOCKS_TESTS=ON \
      -DMAKER_HOST=127.0.0.1:47811 >/dev/null
cmake --build "$build"

# Tests get a network of their own with nothing but loopback in it.
ctest_command=(ctest --test-dir "$build" --output-on-failure -j2)
if [[ $(id -u) -eq 0 ]] && unshare -n true 2>/dev/null; then
    unshare -n sh -c 'ip link set lo up && exec "$@"' sh "${ctest_command[@]}"
else
    echo "note: cannot make a loopback-only network here (needs root); tests use the host's network" >&2
    "${ctest_command[@]}"
fi
