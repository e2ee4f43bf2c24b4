#!/usr/bin/env bash
# Builds everything and runs every test: the suite, the suite again under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, and the fuzz
# targets for a bounded time. Installs what it needs on Debian 12 or 13.
# IPBLOCKS_QUICK=1 runs the suite alone.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
    "${WINDOWS_PACKAGES[@]}"

werror=OFF
[[ ${CI:-} == true ]] && werror=ON
# Tests point the banner at servers of their own on 127.0.0.1; the program
# itself looks for its banner on a loopback port that a test serves.
common=(-G Ninja -DIPBLOCKS_WERROR=$werror -DIPBLOCKS_TESTS=ON -DMAKER_HOST=127.0.0.1:47811)

# Tests get a network of their own with nothing but loopback in it.
in_loopback_world() {
    if [[ $(id -u) -eq 0 ]] && unshare -n true 2>/dev/null; then
        unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
    else
        echo "note: cannot make a loopback-only network here (needs root); tests use the host's network" >&2
        "$@"
    fi
}

# Runs the tests of one build directory (and ctest's options after it) and
# adds them to the count.
passed=0
run_suite() {
    local log
    log=$(mktemp)
    in_loopback_world ctest --test-dir "$@" --output-on-failure -j2 | tee "$log"
    passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")))
    rm -f "$log"
}

echo "== test suite"
build=${BUILD_DIR:-build}
# Built for /usr, with Debian's flags, as docs/packaging.md's package is: the package
# test checks what this build packs.
cmake -S . -B "$build" "${common[@]}" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build"
run_suite "$build"

if [[ ${IPBLOCKS_QUICK:-} == 1 ]]; then
    echo "summary: $passed passed, 0 failed"
    exit 0
fi

echo "== Debian source package (of the last commit), built twice"
# The network namespace only keeps its tests' servers on loopback.
in_loopback_world tests/package/debian-source-test.sh .
passed=$((passed + 1))

echo "== Debian source package in clean chroots of Debian 12 and Debian 13"
# As Debian's build daemons build it: nothing installed but the build
# dependencies, no network; then the autopkgtests against what it made. The
# Windows builds are compiled with Debian 13's MinGW-w64 too. The chroots are
# made once from the machine's own mirror and kept (see the script).
# Unstable, another quarter of an hour, is its own step:
# IPBLOCKS_CHROOT_SUITES="bookworm trixie sid", or the script with "sid".
chroot_skipped=0
for suite in ${IPBLOCKS_CHROOT_SUITES-bookworm trixie}; do
    if [[ $(id -u) -ne 0 ]]; then
        echo "$suite: skipped, building in a chroot needs root"
        chroot_skipped=$((chroot_skipped + 1))
        continue
    fi
    windows=
    [[ $suite == trixie ]] && windows=--windows
    tests/package/debian-chroot-test.sh . "$suite" $windows
    passed=$((passed + 1))
done

echo "== test suite under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The standard library's own checks too: an index past a container's or a
# view's end that stays inside its allocation is one the sanitizers miss.
cmake -S . -B build-asan "${common[@]}" -DCMAKE_CXX_FLAGS="$sanitize -D_GLIBCXX_ASSERTIONS" \
      -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-asan
# intercept_tls_get_addr=0: with Debian 12's glibc, the sanitizers' record
# of dynamically loaded libraries' thread-local storage (the browser
# engine's) comes out as a bogus range, and LeakSanitizer's tracer crashed
# reading it at exit in about half the runs of a test that loads the engine
# ("Tracer caught signal 11", after every case had passed). Without that
# record, leaks are still found; an object that only such storage pointed to
# would be reported as one (none is).
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan

echo "== Windows builds (MinGW-w64), tested under Wine"
# The 32-bit build runs where this machine can be made to run 32-bit code
# (itself, or under QEMU's emulator) and has the 32-bit Wine; first, so that
# its build finds that Wine. Elsewhere it is compiled, with the same warnings
# as errors, and its tests are counted as skipped.
i386=yes
why_no_i386=$(scripts/enable-i386.sh) || i386=no
for preset in windows-x86 windows-x64; do
    cmake --preset "$preset" -DIPBLOCKS_WERROR=$werror -DMAKER_HOST=127.0.0.1:47811 >/dev/null
    cmake --build --preset "$preset"
done
# A Wine of its own for this run, made before the tests run side by side in
# it; it runs both builds. With a runtime folder of its own: where no X
# display is set, Wine 10 tries Wayland for its desktop, and libwayland says
# "error: XDG_RUNTIME_DIR is invalid or not set in the environment." on the
# stderr of the program that started it, one of the tool's tests.
WINEPREFIX=$(mktemp -d)/wine
XDG_RUNTIME_DIR=$(dirname "$WINEPREFIX")/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WINEPREFIX WINEDEBUG=-all XDG_RUNTIME_DIR
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
# The tool's tests drive the Windows tool from the Linux test program: a few
# hundred short runs. Debian's wineserver stops as soon as its last program
# ends (its wrapper passes -p0), and a program that connects while it stops
# dies with "recvmsg: Connection reset by peer"; so the server stays up for
# these runs, and is stopped after them (the Windows suites and the installer
# tests wait for it to end). Wine writes the tool's UTF-8 to a pipe or a
# terminal in the locale's character set: a UTF-8 one, whatever the caller's.
cli_suite_under_wine() {  # WINE TOOL.exe
    /usr/lib/wine/wineserver -p
    LC_ALL=C.UTF-8 IPBLOCKS_CLI_COMMAND="$1 $2" run_suite "$build" -L cli
    /usr/lib/wine/wineserver -k && /usr/lib/wine/wineserver -w
}
run_suite build-windows-x64
cli_suite_under_wine /usr/lib/wine/wine64 "$PWD/build-windows-x64/bin/ipblocks-cli.exe"
skipped=0
if [[ $i386 == yes ]]; then
    run_suite build-windows-x86
    cli_suite_under_wine /usr/lib/wine/wine "$PWD/build-windows-x86/bin/ipblocks-cli.exe"
    echo "== the 32-bit and 64-bit installers side by side"
    tests/windows/side-by-side.sh build-windows-x86 build-windows-x64
    passed=$((passed + 1))
else
    echo "$why_no_i386"
    count() { ctest --test-dir "$@" -N | sed -n 's/^Total Tests: //p'; }
    skipped=$(($(count build-windows-x86) + $(count "$build" -L cli) + 1))  # and side by side
fi
/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$(dirname "$WINEPREFIX")"

echo "== fuzz targets"
fuzz/run.sh "${FUZZ_SECONDS:-20}"
passed=$((passed + 4))

skipped=$((skipped + chroot_skipped))
if [[ $skipped -gt 0 ]]; then
    echo "skipped: the 32-bit Windows tests where no 32-bit code runs, the chroots without root"
    echo "summary: $passed passed, 0 failed, $skipped skipped"
else
    echo "summary: $passed passed, 0 failed"
fi
