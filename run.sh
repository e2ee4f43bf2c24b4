#!/usr/bin/env bash
# Builds the program and starts it. Installs what it needs on Debian 12.
# MAKER_HOST=host[:port] ./run.sh points the banner and the link elsewhere.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

build=${BUILD_DIR:-build-run}
# Quiet when it works; on failure, what the tools said and which step it was.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
step() {
    local what=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "run.sh: $what failed; its output is above" >&2
        exit 1
    fi
}
step "configuring the build (cmake)" cmake -S . -B "$build" -G Ninja -DIPBLOCKS_TESTS=OFF \
    -DMAKER_HOST="${MAKER_HOST:-www.example.com}"
step "building (cmake --build $build)" cmake --build "$build" --parallel "$(nproc)"
rm -f "$log"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "ipblocks: no display to open the window on (DISPLAY is not set); built $build/bin/ipblocks and $build/bin/ipblocks-cli" >&2
    exit 1
fi
# Run through sudo to install packages, the program itself still runs as the
# user who asked: as root its banner cannot be sandboxed, and stays empty.
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} && ${SUDO_USER} != root ]]; then
    exec runuser -u "$SUDO_USER" -- "$build/bin/ipblocks" "$@"
fi
exec "$build/bin/ipblocks" "$@"
