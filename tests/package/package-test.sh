#!/usr/bin/env bash
# Builds the Debian package from a build directory, checks it with Debian's
# own checkers (lintian --pedantic, hardening-check), installs it with dpkg
# into a scratch root, and runs the installed programs and metadata checks
# there. Any error or warning fails. Where it cannot apply (not root, or a
# build not made for /usr) it says why and exits 77, which CTest counts as
# skipped.
# usage: package-test.sh BUILD_DIR VERSION INSTALL_PREFIX
set -euo pipefail
build=$(realpath "$1")
version=$2
prefix=${3:-/usr}
skip() { echo "SKIP: $*"; exit 77; }
[[ $prefix == /usr ]] ||
    skip "the build installs into $prefix; Debian packages are made from one configured with -DCMAKE_INSTALL_PREFIX=/usr"
# dpkg installs into the scratch root as root only, and lintian must be able
# to drop to a user of its own.
[[ $(id -u) == 0 ]] || skip "making and installing the packages needs root (run the suite with sudo)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb_of() { ls "$work"/out/"$1"_*.deb; }
cli=$(deb_of ipblocks-cli)
window=$(deb_of ipblocks)
banner=$(deb_of ipblocks-banner)
debs=("$cli" "$window" "$banner")
echo "packages: $(basename -a "${debs[@]}" | tr '\n' ' ')"
# Made again a moment later, they are the same to the byte.
sleep 1
(cd "$build" && cpack -G DEB -B "$work/again" >/dev/null)
for deb in "${debs[@]}"; do
    cmp -s "$deb" "$work/again/$(basename "$deb")" ||
        fail "a second package of the same build differs: $(basename "$deb")"
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$(basename "$deb") is not version $version"
    [[ -n $(dpkg-deb -f "$deb" Homepage) ]] || fail "$(basename "$deb") has no Homepage"
done

# The tool alone pulls in nothing but the C library; the window, no browser.
[[ $(dpkg-deb -f "$cli" Depends) =~ ^libc6\ \([^,]*\)$ ]] ||
    fail "ipblocks-cli needs more than the C library: $(dpkg-deb -f "$cli" Depends)"
depends=$(dpkg-deb -f "$window" Depends)
echo "ipblocks depends: $depends"
for needed in "fonts-arphic-uming | fonts-noto-cjk" qt6-wayland xdg-utils libqt6widgets6; do
    [[ $depends == *"$needed"* ]] || fail "$needed is not among the window's dependencies"
done
[[ $depends != *webengine* ]] || fail "the window depends on the browser engine"
[[ $(dpkg-deb -f "$window" Recommends) == ipblocks-banner ]] || fail "the window does not recommend its banner"
banner_depends=$(dpkg-deb -f "$banner" Depends)
for needed in "ipblocks (= $version)" libqt6webenginewidgets6; do
    [[ $banner_depends == *"$needed"* ]] || fail "$needed is not among the banner's dependencies"
done

# lintian runs as a user of its own choosing when root; the package must be
# readable to it.
chmod -R a+rX "$work"
lintian --pedantic --fail-on error,warning --no-tag-display-limit "${debs[@]}" >"$work/lintian" 2>&1 ||
    { cat "$work/lintian"; fail "lintian found errors or warnings"; }
echo "lintian --pedantic: $(grep -c . "$work/lintian" || true) remarks, none an error or warning"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root has no other packages: their absence is expected.
install_deb() {
    dpkg --root="$root" --force-depends --force-script-chrootless -i "$@" >"$work/dpkg.log" 2>&1 ||
        { cat "$work/dpkg.log"; fail "dpkg could not install $*"; }
}
# Without its banner package, the window starts and says the banner is not
# installed (the window's tests check the strip).
install_deb "$cli" "$window"
[[ -z $(find "$root/usr/lib" -name 'ipblocks_webengine*' 2>/dev/null) ]] ||
    fail "the window's package brings the browser plugin"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/ipblocks" --version) == "ipblocks $version" ]] ||
    fail "ipblocks --version without the banner package"
install_deb "$banner"

# Control-flow protection is built in (-fcf-protection), but no program on
# Debian 12 can carry the mark: the C library's start files lack it, and
# hardening-check says "no" of /bin/ls too. Branch protection, which Debian
# 13's hardening-check asks of every program, is arm64's (BTI and pointer
# authentication): it is checked there, and on other machines, where no
# program can have it, not.
unchecked=(--nocfprotection)
if [[ $(dpkg --print-architecture) != arm64 && $(hardening-check --help || true) == *--nobranchprotection* ]]; then
    unchecked+=(--nobranchprotection)
fi
elves=$(find "$root/usr" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print)
for elf in $elves; do
    hardening-check --quiet "${unchecked[@]}" "$elf" >"$work/hardening" 2>&1 ||
        { cat "$work/hardening"; fail "hardening-check: ${elf#"$root"}"; }
done
echo "hardening-check: every check passed on $(wc -w <<<"$elves") ELF files"

out=$("$root/usr/bin/ipblocks-cli" --tsv 192.168.1.10)
[[ $(tail -n 1 <<<"$out") == $'256\t192.168.1.0\t192.168.1.255\t255.255.255.0\t192.168.1.255' ]] ||
    fail "the installed tool printed: $out"
[[ $("$root/usr/bin/ipblocks-cli" --version) == "ipblocks-cli $version" ]] || fail "ipblocks-cli --version"
# The tool loads the C library alone (and the dynamic loader, mapped for
# every program): a shared C++ runtime would cost more to load than its
# whole run on one address.
libraries=$(readelf -d "$root/usr/bin/ipblocks-cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
            grep -v '^ld-linux')
[[ $libraries == libc.so.6 ]] || fail "ipblocks-cli loads more than the C library: $libraries"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/ipblocks" --version) == "ipblocks $version" ]] ||
    fail "ipblocks --version (without a display)"
[[ -n $(find "$root/usr/lib" -path '*/ipblocks/ipblocks_webengine.so') ]] || fail "no browser plugin"
for page in ipblocks ipblocks-cli; do
    file=$root/usr/share/man/man1/$page.1.gz
    [[ -f $file ]] || fail "no man page for $page"
    zcat "$file" | grep -q "^.TH .* \"ipblocks $version\"" || fail "the man page of $page has another version"
    # Rendered without complaint in a UTF-8 terminal and in the C locale.
    for locale in C.UTF-8 C; do
        warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "man $page in the $locale locale: $warnings"
    done
done
# The completions are where each shell looks for those of a command it has
# not seen yet: bash-completion's loader and fish find them through
# XDG_DATA_DIRS, zsh through Debian's fpath.
XDG_DATA_DIRS=$root/usr/share bash -c 'source /usr/share/bash-completion/bash_completion
    if declare -F _comp_load >/dev/null; then _comp_load ipblocks-cli; else __load_completion ipblocks-cli; fi &&
    complete -p ipblocks-cli' | grep -q _ipblocks_cli ||
    fail "bash-completion does not load the completion of ipblocks-cli from the package"
# (fish loads the completion of a command it finds on the PATH.)
mkdir -p "$work/home"
[[ $(HOME=$work/home XDG_DATA_DIRS=$root/usr/share PATH=$root/usr/bin:$PATH \
     fish -c 'complete -C "ipblocks-cli --bl"' | cut -f1) == --block ]] ||
    fail "fish does not complete ipblocks-cli from the package"
zsh_dir=/usr/share/zsh/vendor-completions
zsh -fc '(( ${fpath[(I)$1]} ))' sh "$zsh_dir" || fail "$zsh_dir is not in zsh's fpath"
[[ $(head -n 1 "$root$zsh_dir/_ipblocks-cli") == '#compdef ipblocks-cli' ]] ||
    fail "no zsh completion for ipblocks-cli in $zsh_dir"
desktop=$root/usr/share/applications/org.ipblocks.ipblocks.desktop
desktop-file-validate "$desktop"
grep -qx 'StartupWMClass=ipblocks' "$desktop" || fail "the desktop entry names no window class"
metainfo=$root/usr/share/metainfo/org.ipblocks.ipblocks.metainfo.xml
# Not a single note, pedantic ones included, and no network needed. Read in
# its English words: it speaks the locale's ("Validierung war erfolgreich").
remarks=$(LC_ALL=C.UTF-8 appstreamcli validate --pedantic --no-net "$metainfo" | grep -v '^$')
# Apart from one: the developer is named in both AppStream's tags, <developer>,
# which Debian 12's AppStream (0.16) does not know, and <developer_name>,
# which Debian 13's (1.0) reads still but calls deprecated; each notes the
# other release's tag.
known='^I: org\.ipblocks\.ipblocks:[0-9]+: (unknown-tag developer|developer-name-tag-deprecated)$'
saved=$(grep -cE "$known" <<<"$remarks" || true)
remarks=$(grep -vE "$known" <<<"$remarks" || true)
success="Validation was successful."
[[ $saved -eq 0 ]] || success="Validation was successful: infos: $saved"
[[ $remarks == *"$success" && $(wc -l <<<"$remarks") == 1 ]] ||
    fail "appstreamcli validate --pedantic: $remarks"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls "$root/usr/share/icons/hicolor/$size/apps/ipblocks."* >/dev/null
done
for package in ipblocks-cli ipblocks ipblocks-banner; do
    for file in copyright changelog.gz; do
        [[ -f $root/usr/share/doc/$package/$file ]] || fail "no /usr/share/doc/$package/$file"
    done
done
# A plain install is the program's alone: the copyright file and changelog
# above are the package's, which Debian's own packaging writes itself.
DESTDIR=$work/plain cmake --install "$build" >/dev/null
[[ -z $(find "$work/plain" -path '*/doc/*') ]] || fail "a plain install writes documents: $(find "$work/plain" -path '*/doc/*')"
echo "installed into a scratch root: programs, versions, man pages, completions, desktop entry, metainfo, icons"

# Another home page, given without its closing slash: the addresses made
# from it still have one slash between.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
cmake -S "$source_dir" -B "$work/elsewhere" -DIPBLOCKS_HOMEPAGE=https://x.example.org \
      -DIPBLOCKS_GUI=OFF -DIPBLOCKS_TESTS=OFF >/dev/null
other=$work/elsewhere/data/org.ipblocks.ipblocks.metainfo.xml
for url in '<url type="homepage">https://x.example.org</url>' \
           '<url type="bugtracker">https://x.example.org/ipblocks/issues</url>' \
           '<image>https://x.example.org/ipblocks/screenshot.png</image>'; do
    grep -qF "$url" "$other" || fail "with the home page https://x.example.org, no $url in $(cat "$other")"
done
echo "AppStream metadata: valid without notes; addresses made from another home page are right"
