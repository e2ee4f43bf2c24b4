#!/usr/bin/env bash
# The whole test suite (the same ctest run as on this machine, with its
# compositors, Orca and the banner) in a Debian 13 system of its own, entered
# as a container with no network but loopback, so that a Debian 12 machine
# tests the current stable release too: Debian 13's Qt, engine, Wayland and
# tools. The source is HEAD's tree, as `git archive` gives it.
#
# The system is made once with mmdebstrap from the mirror this machine's apt
# uses, holding what scripts/packages.sh names for the build and the tests,
# and kept as a tarball beside the chroots of debian-chroot-test.sh
# (IPBLOCKS_CHROOT_CACHE, /var/cache/ipblocks-chroots), named after its
# package list: a change of the list makes a new one. Needs root. ARGS go to
# ctest (e.g. -R NAME); IPBLOCKS_WERROR=ON (or CI=true) makes warnings
# errors, as in test.sh.
# usage: debian13-suite.sh SOURCE_DIR [CTEST_ARGS...]
set -euo pipefail
src=$(realpath "$1")
shift
suite=trixie
work=$(mktemp -d "/tmp/ipblocks-$suite-suite.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL (debian13): $*"; exit 1; }
say() { echo "debian13: $*"; }
[[ $(id -u) -eq 0 ]] || fail "making and entering a Debian 13 system needs root"
mirror=$("$src/scripts/debian-mirror.sh") || fail "no Debian mirror in apt's sources"
recipe=1
source "$src/tests/package/debian-systems.sh"
mkdir -p "$cache"
source "$src/scripts/packages.sh"

# And umount, which entering it as a container takes.
packages=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" mount)
suite_tar=$cache/$suite-suite-$(key <(printf '%s\n' "${packages[@]}")).tar
cache_lock
if [[ ! -f $suite_tar ]]; then
    start=$SECONDS
    rm -f "$cache/$suite"-suite-*.tar
    # shellcheck disable=SC2016 # the hook's $1 is the system's folder, given by mmdebstrap
    unshare --mount --propagation private mmdebstrap --quiet --mode=root --variant=apt "${aptopts[@]}" \
        --include="$(IFS=,; echo "${packages[*]}")" \
        --customize-hook='chroot "$1" apt-get clean' \
        "$suite" "${suite_tar%.tar}.part.tar" "deb $mirror $suite main" >"$work/mmdebstrap.log" 2>&1 ||
        { tail -n 30 "$work/mmdebstrap.log"; fail "mmdebstrap of the Debian 13 system"; }
    mv "${suite_tar%.tar}.part.tar" "$suite_tar"
    say "made the system in $((SECONDS - start)) s: $(du -h "$suite_tar" | cut -f1)"
fi
root=$work/root
unpack "$suite_tar" "$root"
cache_unlock
# A machine id of its own, as D-Bus wants (mmdebstrap leaves it empty).
tr -d - </proc/sys/kernel/random/uuid >"$root/etc/machine-id"
mkdir -p "$root/build/src"
git -c safe.directory="$src" -C "$src" archive HEAD | tar -C "$root/build/src" -x

# As test.sh builds the host's suite: for /usr, as the package test wants.
werror=${IPBLOCKS_WERROR:-OFF}
[[ ${CI:-} == true ]] && werror=ON
# Its packages' times are the last commit's, as in a clone (the package test
# makes them twice and compares).
date=$(git -c safe.directory="$src" -C "$src" log -1 --format=%ct HEAD)
in_container() {
    CONTAINER=1 in_chroot "$root" root env -u LC_ALL LANG=C.UTF-8 HOME=/root SOURCE_DATE_EPOCH="$date" \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} "$@"
}
start=$SECONDS
in_container sh -c "cmake -S /build/src -B /build/out -G Ninja -DIPBLOCKS_WERROR=$werror -DIPBLOCKS_TESTS=ON \
        -DMAKER_HOST=127.0.0.1:47811 -DCMAKE_INSTALL_PREFIX=/usr && cmake --build /build/out" \
    >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the build"; }
# shellcheck disable=SC2016 # dpkg-query's own format
qt=$(in_container dpkg-query -W -f='${Version}' qt6-base-dev)
say "built with Qt $qt in $((SECONDS - start)) s"

start=$SECONDS
in_container ctest --test-dir /build/out --output-on-failure -j2 "$@" || fail "the suite, after $((SECONDS - start)) s"
say "the suite passed in $((SECONDS - start)) s"
