#!/usr/bin/env bash
# The source package of HEAD built as a Debian build daemon builds it: in a
# clean chroot of one Debian release holding only build-essential and the
# build dependencies, as an ordinary user, with no network but loopback, its
# build-time tests included. Then the autopkgtests of debian/tests, in a
# second chroot that has the packages just made installed with what they
# depend on. With --windows, the Windows builds are compiled there too, with
# that release's MinGW-w64 and warnings as errors.
#
# Chroots come from the mirror this machine's apt uses (mmdebstrap), and are
# kept as tarballs in IPBLOCKS_CHROOT_CACHE (/var/cache/ipblocks-chroots),
# named after what went into them: a change of the build dependencies makes
# a new one. Needs root.
# usage: debian-chroot-test.sh SOURCE_DIR SUITE [--windows]
set -euo pipefail
src=$(realpath "$1")
suite=$2
windows=${3:-}
work=$(mktemp -d "/tmp/ipblocks-$suite.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL ($suite): $*"; exit 1; }
say() { echo "$suite: $*"; }
[[ $(id -u) -eq 0 ]] || fail "building in a chroot needs root"
mirror=$("$src/scripts/debian-mirror.sh") || fail "no Debian mirror in apt's sources"
# What each chroot is made of decides its name; raise `recipe` when the way
# they are made changes.
recipe=1
source "$src/tests/package/debian-systems.sh"
mkdir -p "$cache"
jobs=$(nproc)
source "$src/scripts/packages.sh"

control=$src/debian/control
build_depends() { sed -n '/^Build-Depends/,/^[^ ]/p' "$control"; }

# The build chroot: build-essential and the build dependencies, nothing else.
build_tar=$cache/$suite-build-$(key <(build_depends)).tar
cache_lock
if [[ ! -f $build_tar ]]; then
    start=$SECONDS
    rm -f "$cache/$suite"-build-*.tar
    # Its mounts in a namespace of their own: they go with it, however it ends.
    # shellcheck disable=SC2016 # the hooks' $1 is the system's folder, given by mmdebstrap
    unshare --mount --propagation private mmdebstrap --quiet --mode=root --variant=buildd "${aptopts[@]}" \
        --customize-hook="mkdir -p \"\$1/tmp/source/debian\" && cp '$control' \"\$1/tmp/source/debian/\"" \
        --customize-hook='chroot "$1" apt-get -y --no-install-recommends build-dep /tmp/source' \
        --customize-hook='rm -rf "$1/tmp/source"; chroot "$1" apt-get clean' \
        "$suite" "${build_tar%.tar}.part.tar" "deb $mirror $suite main" >"$work/mmdebstrap.log" 2>&1 ||
        { tail -n 30 "$work/mmdebstrap.log"; fail "mmdebstrap of the build chroot"; }
    mv "${build_tar%.tar}.part.tar" "$build_tar"
    say "made the build chroot in $((SECONDS - start)) s: $(du -h "$build_tar" | cut -f1)"
fi

# The source package, made here as a developer makes it for upload.
version=$(sed -n '1s/^ipblocks (\([^)]*\)).*/\1/p' "$src/debian/changelog")
upstream=${version%-*}
mkdir -p "$work/source"
tarball=$("$src/scripts/dist.sh" "$work/source" | cut -d' ' -f1)
ln -s "$(basename "$tarball")" "$work/source/ipblocks_$upstream.orig.tar.gz"
tar -C "$work/source" -xzf "$tarball"
git -C "$src" archive --prefix=debian/ HEAD:debian | tar -C "$work/source/ipblocks-$upstream" -x
(cd "$work/source" && dpkg-source -b "ipblocks-$upstream" >/dev/null) || fail "dpkg-source -b"
rm -rf "$work/source/ipblocks-$upstream"

# The build, as the ordinary user, without a network.
start=$SECONDS
unpack "$build_tar" "$work/build"
cache_unlock
cp "$work"/source/ipblocks_* "$work/build/build/"
chown -R 1000:1000 "$work/build/build"
log=$work/build.log
if ! in_chroot "$work/build" builder sh -c "cd /build && dpkg-source -x ipblocks_$version.dsc src >/dev/null &&
        cd src && IPBLOCKS_WERROR=ON dpkg-buildpackage -us -uc -b -j$jobs" >"$log" 2>&1; then
    tail -n 60 "$log"
    cp "$log" "/tmp/ipblocks-$suite-build.log" 2>/dev/null && echo "whole log: /tmp/ipblocks-$suite-build.log"
    fail "dpkg-buildpackage in the clean $suite chroot"
fi
tests=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
[[ -n $tests ]] || fail "the build ran no tests"
compiler=$(sed -n 's/^ *g++ (Debian \([^)]*\)).*/\1/p;s/.*The CXX compiler identification is \(.*\)/\1/p' "$log" | head -n 1)
# shellcheck disable=SC2016 # dpkg-query's own format
qt=$(in_chroot "$work/build" root dpkg-query -W -f='${Version}' qt6-base-dev)
say "built with $compiler and Qt $qt in $((SECONDS - start)) s; $tests build-time tests passed"
mkdir -p "$work/debs"
find "$work/build/build" -maxdepth 1 -name '*.deb' ! -name '*-dbgsym_*' -exec cp {} "$work/debs/" \;
# shellcheck disable=SC2012 # package file names are plain
[[ $(ls "$work/debs" | wc -l) -ge 2 ]] || fail "the build made no packages"
if [[ $windows == --windows ]]; then
    cp -a "$work/build/build/src" "$work/windows-source"
fi
rm -rf "$work/build"

# What the autopkgtests need: what debian/tests/control names and what our
# packages depend on, apart from substitutions and our own packages.
test_needs=$(python3 - "$control" "$src/debian/tests/control" <<'PY'
import re, sys
needs = []
for path in sys.argv[1:]:
    text = re.sub(r"\n[ \t]+", " ", open(path).read())
    for stanza in text.split("\n\n"):
        fields = dict(re.findall(r"^([\w-]+):\s*(.*)$", stanza, re.M))
        if "Package" in fields or "Tests" in fields:
            for dep in fields.get("Depends", "").split(","):
                dep = dep.strip()
                if dep and not re.match(r"(\$\{|@|ipblocks)", dep):
                    needs.append(dep)
print(", ".join(dict.fromkeys(needs)))
PY
)
extra=()
if [[ $windows == --windows ]]; then
    extra=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest cmake ninja-build python3)
fi
test_tar=$cache/$suite-test-$(key <(build_depends) <(echo "$test_needs ${extra[*]}")).tar
cache_lock
if [[ ! -f $test_tar ]]; then
    start=$SECONDS
    rm -f "$cache/$suite"-test-*.tar
    unpack "$build_tar" "$work/test"
    NET=host NET_OK=1 in_chroot "$work/test" root sh -c "apt-get -q update >/dev/null &&
        apt-get -y -q --no-install-recommends satisfy '$test_needs' >/dev/null &&
        { [ -z '${extra[*]}' ] || apt-get -y -q --no-install-recommends install ${extra[*]} >/dev/null; } &&
        apt-get clean" || fail "installing what the autopkgtests need"
    tar -C "$work/test" --exclude=./build -cf "${test_tar%.tar}.part.tar" .
    mv "${test_tar%.tar}.part.tar" "$test_tar"
    rm -rf "$work/test"
    say "made the test chroot in $((SECONDS - start)) s: $(du -h "$test_tar" | cut -f1)"
fi

# The autopkgtests, against the installed packages, as the ordinary user.
start=$SECONDS
unpack "$test_tar" "$work/test"
cache_unlock
mkdir -p "$work/test/debs"
cp "$work"/debs/*.deb "$work/test/debs/"
in_chroot "$work/test" root sh -c 'dpkg -i /debs/*.deb' \
    >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "installing the packages it made"; }
tar -C "$work/test/build" -xzf "$tarball"
mv "$work/test/build/ipblocks-$upstream" "$work/test/build/src"
git -C "$src" archive --prefix=debian/ HEAD:debian | tar -C "$work/test/build/src" -x
chown -R 1000:1000 "$work/test/build"
# shellcheck disable=SC2013 # the field is a list of names, one word each
for test in $(sed -n 's/^Tests: *//p' "$src/debian/tests/control"); do
    if ! in_chroot "$work/test" builder sh -c "cd /build/src && mkdir -p /tmp/$test &&
            AUTOPKGTEST_TMP=/tmp/$test sh debian/tests/$test" >"$work/$test.log" 2>&1; then
        tail -n 40 "$work/$test.log"
        fail "autopkgtest $test"
    fi
done
say "autopkgtests passed ($(sed -n 's/^Tests: *//p' "$src/debian/tests/control" | xargs)) in $((SECONDS - start)) s"

if [[ $windows == --windows ]]; then
    start=$SECONDS
    mv "$work/windows-source" "$work/test/build/windows"
    chown -R 1000:1000 "$work/test/build/windows"
    for preset in windows-x86 windows-x64; do
        in_chroot "$work/test" builder sh -c "cd /build/windows &&
                cmake --preset $preset -DIPBLOCKS_WERROR=ON >/dev/null && cmake --build --preset $preset" \
            >"$work/$preset.log" 2>&1 || { tail -n 40 "$work/$preset.log"; fail "the $preset build"; }
    done
    # shellcheck disable=SC2016 # dpkg-query's own format
    mingw=$(in_chroot "$work/test" root dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
    say "both Windows builds compiled with MinGW-w64 $mingw in $((SECONDS - start)) s"
fi
