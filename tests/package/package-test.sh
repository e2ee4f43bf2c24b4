#!/usr/bin/env bash
# Builds the Debian package from a build directory, installs it with dpkg into
# a scratch root, and runs the installed tool and the metadata checks there.
# usage: package-test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/ipblocks_*.deb)
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for needed in fonts-arphic-uming libqt6widgets6 libqt6webenginewidgets6; do
    [[ $depends == *"$needed"* ]] || { echo "FAIL: $needed is not among the dependencies"; exit 1; }
done

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root has no other packages: their absence is expected.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; echo "FAIL: dpkg could not install the package"; exit 1; }

out=$("$root/usr/bin/ipblocks-cli" --tsv 192.168.1.10)
[[ $(tail -n 1 <<<"$out") == $'256\t192.168.1.0\t192.168.1.255\t255.255.255.0\t192.168.1.255' ]] ||
    { echo "FAIL: the installed tool printed: $out"; exit 1; }
[[ -x "$root/usr/bin/ipblocks" ]] || { echo "FAIL: no ipblocks in the package"; exit 1; }
[[ -n $(find "$root/usr/lib" -path '*/ipblocks/ipblocks_webengine.so') ]] ||
    { echo "FAIL: no browser plugin in the package"; exit 1; }
desktop-file-validate "$root/usr/share/applications/org.ipblocks.IpBlocks.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.ipblocks.IpBlocks.metainfo.xml" >/dev/null
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls "$root/usr/share/icons/hicolor/$size/apps/ipblocks."* >/dev/null
done
[[ -f "$root/usr/share/man/man1/ipblocks-cli.1" ]] || { echo "FAIL: no man page"; exit 1; }
echo "installed into a scratch root: tool runs, desktop entry, metainfo, icons and man page check out"
