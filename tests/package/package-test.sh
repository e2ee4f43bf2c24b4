#!/usr/bin/env bash
# Builds the Debian package from a build directory, checks it with Debian's
# own checkers (lintian --pedantic, hardening-check), installs it with dpkg
# into a scratch root, and runs the installed programs and metadata checks
# there. Any error or warning fails.
# usage: package-test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/ipblocks_*.deb)
echo "package: $(basename "$deb")"
# Made again a moment later, it is the same to the byte.
sleep 1
(cd "$build" && cpack -G DEB -B "$work/again" >/dev/null)
cmp -s "$deb" "$work"/again/ipblocks_*.deb || fail "a second package of the same build differs"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for needed in "fonts-arphic-uming | fonts-noto-cjk" qt6-wayland xdg-utils libqt6widgets6 \
              libqt6webenginewidgets6; do
    [[ $depends == *"$needed"* ]] || fail "$needed is not among the dependencies"
done
[[ -n $(dpkg-deb -f "$deb" Homepage) ]] || fail "no Homepage"

# lintian runs as a user of its own choosing when root; the package must be
# readable to it.
chmod -R a+rX "$work"
lintian --pedantic --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian" 2>&1 ||
    { cat "$work/lintian"; fail "lintian found errors or warnings"; }
echo "lintian --pedantic: $(grep -c . "$work/lintian" || true) remarks, none an error or warning"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root has no other packages: their absence is expected.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg could not install the package"; }

# Control-flow protection is built in (-fcf-protection), but no program on
# Debian 12 can carry the mark: the C library's start files lack it, and
# hardening-check says "no" of /bin/ls too.
elves=$(find "$root/usr" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print)
for elf in $elves; do
    hardening-check --quiet --nocfprotection "$elf" >"$work/hardening" 2>&1 ||
        { cat "$work/hardening"; fail "hardening-check: ${elf#"$root"}"; }
done
echo "hardening-check: every check passed on $(wc -w <<<"$elves") ELF files"

out=$("$root/usr/bin/ipblocks-cli" --tsv 192.168.1.10)
[[ $(tail -n 1 <<<"$out") == $'256\t192.168.1.0\t192.168.1.255\t255.255.255.0\t192.168.1.255' ]] ||
    fail "the installed tool printed: $out"
[[ $("$root/usr/bin/ipblocks-cli" --version) == "ipblocks-cli $version" ]] || fail "ipblocks-cli --version"
# The tool loads the C library alone: a shared C++ runtime would cost more
# to load than its whole run on one address.
libraries=$(readelf -d "$root/usr/bin/ipblocks-cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ $libraries == libc.so.6 ]] || fail "ipblocks-cli loads more than the C library: $libraries"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/ipblocks" --version) == "ipblocks $version" ]] ||
    fail "ipblocks --version (without a display)"
[[ -n $(find "$root/usr/lib" -path '*/ipblocks/ipblocks_webengine.so') ]] || fail "no browser plugin"
for page in ipblocks ipblocks-cli; do
    file=$root/usr/share/man/man1/$page.1.gz
    [[ -f $file ]] || fail "no man page for $page"
    zcat "$file" | grep -q "^.TH .* \"ipblocks $version\"" || fail "the man page of $page has another version"
done
desktop=$root/usr/share/applications/org.ipblocks.IpBlocks.desktop
desktop-file-validate "$desktop"
grep -qx 'StartupWMClass=ipblocks' "$desktop" || fail "the desktop entry names no window class"
metainfo=$root/usr/share/metainfo/org.ipblocks.IpBlocks.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls "$root/usr/share/icons/hicolor/$size/apps/ipblocks."* >/dev/null
done
for file in copyright changelog.gz; do
    [[ -f $root/usr/share/doc/ipblocks/$file ]] || fail "no /usr/share/doc/ipblocks/$file"
done
echo "installed into a scratch root: programs, versions, man pages, desktop entry, metainfo, icons"
