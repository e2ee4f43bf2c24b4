#!/usr/bin/env bash
# Builds the program and starts it. Installs what it needs on Debian 12.
# MAKER_HOST=host[:port] ./run.sh points the banner and the link elsewhere.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

build=${BUILD_DIR:-build-run}
# Run through sudo to install packages, the build and the program are still
# the user's who asked (see the script); and as root the banner could not be
# sandboxed, and would stay empty.
source scripts/as-user.sh
claim_build_dir "$build" || exit 1

# Quiet when it works; on failure, the step and its cause first (the first
# error the tools reported), then all they said.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
step() {
    local what=$1
    shift
    if ! "${as_user[@]}" "$@" >"$log" 2>&1; then
        {
            echo "run.sh: $what failed:"
            first_build_error "$log"
            echo "--- all it said:"
            cat "$log"
            echo "--- run.sh: $what failed (the cause is at the top)"
        } >&2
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
exec "${as_user[@]}" "$build/bin/ipblocks" "$@"
