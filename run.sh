#!/usr/bin/env bash
# Builds the program and starts it. Installs what it needs on Debian 12.
# MAKER_HOST=host[:port] ./run.sh points the banner and the link elsewhere.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

build=${BUILD_DIR:-build-run}
# Run through sudo to install packages, the build and the program are still
# the user's who asked: the build folder stays theirs, so that ./run.sh and
# sudo ./run.sh take turns in one checkout; and as root the banner could not
# be sandboxed, and would stay empty.
as_user=()
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} && ${SUDO_USER} != root ]]; then
    as_user=(runuser -u "$SUDO_USER" --)
    mkdir -p "$build"
    # Also what an earlier sudo ./run.sh left to root.
    if [[ -n $(find "$build" ! -user "$SUDO_USER" -print -quit) ]]; then
        chown -R "$SUDO_USER": "$build"
    fi
elif [[ -e $build ]]; then
    stranger=$(find "$build" ! -user "$(id -u)" -printf '%u\n' -quit)
    if [[ -n $stranger ]]; then
        echo "run.sh: $build belongs to $stranger, not to $(id -un), and cannot be rebuilt; sudo ./run.sh gives it back to you (or remove it)" >&2
        exit 1
    fi
fi

# Quiet when it works; on failure, the step and its cause first (the first
# error the tools reported), then all they said.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cause() {
    local line
    line=$(grep -n -m 1 -E 'CMake Error|[Ee]rror:|Permission denied|No space left' "$log" | cut -d: -f1 || true)
    [[ -n $line ]] || line=$(grep -n -m 1 'FAILED:' "$log" | cut -d: -f1 || true)
    [[ -n $line ]] || return 0
    # The error's own paragraph, at most 8 lines.
    sed -n "$line,\$p" "$log" | awk 'NR > 1 && NF == 0 { exit } { print } NR == 8 { exit }'
}
step() {
    local what=$1
    shift
    if ! "${as_user[@]}" "$@" >"$log" 2>&1; then
        {
            echo "run.sh: $what failed:"
            cause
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
