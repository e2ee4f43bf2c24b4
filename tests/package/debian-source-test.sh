#!/usr/bin/env bash
# The Debian source package, as a distribution builds it: dpkg-buildpackage
# in a clean clone of this repository's HEAD, with the release tarball as its
# original source; lintian --pedantic on the source, the packages and their
# debug symbols; the autopkgtest of the installed programs, run against the
# packages unpacked into a scratch root. Then the same commit is built again
# from the tarball, in another folder and at another time, without tests,
# and every package must come out the same to the byte. CPack's packages of
# the same build must describe themselves as Debian's do.
# usage: debian-source-test.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
work=$(mktemp -d /tmp/ipblocks-debian.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n '1s/^ipblocks (\([^)]*\)).*/\1/p' "$src/debian/changelog")
upstream=${version%-*}
jobs=-j$(nproc)

build() {  # FOLDER LOG ARGS...: dpkg-buildpackage in FOLDER
    local folder=$1 log=$2
    shift 2
    (cd "$folder" && dpkg-buildpackage -us -uc "$jobs" "$@") >"$log" 2>&1 ||
        { tail -n 60 "$log"; fail "dpkg-buildpackage $* failed in $folder"; }
}

mkdir -p "$work/a"
git clone -q "$src" "$work/a/ipblocks"
cp -a "$work/a/ipblocks/debian" "$work/packaging"  # the tarball has none
tarball=$("$src/scripts/dist.sh" "$work/a" | cut -d' ' -f1)
ln -s "$(basename "$tarball")" "$work/a/ipblocks_$upstream.orig.tar.gz"
start=$SECONDS
build "$work/a/ipblocks" "$work/a.log"
echo "dpkg-buildpackage -us -uc in a clean clone: $((SECONDS - start)) s"
grep -q '100% tests passed' "$work/a.log" || fail "the build ran no tests"
# shellcheck disable=SC2012 # package file names are plain
ls "$work"/a/*.dsc "$work"/a/*.deb | sed 's|.*/|  |'

chmod -R a+rX "$work"
# The Standards-Version is unstable's policy, newer than an older release's
# lintian knows.
lintian --pedantic --fail-on error,warning --tag-display-limit 0 --suppress-tags newer-standards-version \
    "$work/a/ipblocks_${version}_$(dpkg --print-architecture).changes" >"$work/lintian" 2>&1 ||
    { cat "$work/lintian"; fail "lintian found errors or warnings"; }
echo "lintian --pedantic on the source and every package: $(grep -vc 'root privileges' "$work/lintian") remarks, none an error or warning"

# CPack's packages of the same build say what Debian's say of themselves.
(cd "$work/a/ipblocks/obj-"* && cpack -G DEB -B "$work/cpack" >/dev/null 2>&1) ||
    fail "cpack in the Debian build's folder"
for package in ipblocks ipblocks-cli ipblocks-banner; do
    ours=$(dpkg-deb -f "$work"/a/"${package}"_*.deb Description)
    theirs=$(dpkg-deb -f "$work"/cpack/"${package}"_*.deb Description)
    [[ $ours == "$theirs" ]] || fail "$package is described otherwise by CPack:
$theirs
Debian:
$ours"
done
echo "CPack describes the three packages as Debian does"

# The autopkgtest of the installed programs, against the packages unpacked.
root=$work/root
for deb in "$work"/a/*.deb; do
    [[ $deb == *-dbgsym_* ]] || dpkg-deb -x "$deb" "$root"
done
PATH=$root/usr/bin:$PATH sh "$work/a/ipblocks/debian/tests/installed-programs" >"$work/autopkgtest" 2>&1 ||
    { cat "$work/autopkgtest"; fail "debian/tests/installed-programs"; }
echo "debian/tests/installed-programs passed against the unpacked packages"

# Again, elsewhere and later, from the tarball and the packaging alone.
again=$work/b/somewhere/else/ipblocks-$upstream
mkdir -p "$again"
tar -xzf "$tarball" -C "$(dirname "$again")"
cp -a "$work/packaging" "$again/debian"
start=$SECONDS
DEB_BUILD_OPTIONS=nocheck build "$again" "$work/b.log" -b
echo "built again in $again without tests: $((SECONDS - start)) s"
for deb in "$work"/a/*.deb; do
    other=$work/b/somewhere/else/$(basename "$deb")
    [[ -f $other ]] || fail "the second build made no $(basename "$deb")"
    if ! cmp -s "$deb" "$other"; then
        mkdir -p "$work/x/1" "$work/x/2"
        dpkg-deb -R "$deb" "$work/x/1"
        dpkg-deb -R "$other" "$work/x/2"
        diff -r "$work/x/1" "$work/x/2" | head -n 20
        fail "$(basename "$deb") differs between the two builds"
    fi
done
# shellcheck disable=SC2012 # package file names are plain
echo "both builds made the same $(ls "$work"/a/*.deb | wc -l) packages, to the byte"
