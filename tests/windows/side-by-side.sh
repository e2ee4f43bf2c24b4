#!/usr/bin/env bash
# The 32-bit and the 64-bit installer, one after the other for one user:
# both programs stay installed, each in its own folder with its own Start-menu
# and uninstall entry, and removing one leaves the other working.
# usage: side-by-side.sh X86_BUILD_DIR X64_BUILD_DIR (32-bit and 64-bit Wine
# in the WINEPREFIX given)
set -euo pipefail
x86=$1 x64=$2
wine32=/usr/lib/wine/wine wine64=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for build in "$x86" "$x64"; do
    cpack --config "$build/CPackConfig.cmake" -G NSIS -B "$work" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack in $build"; }
done
programs=$("$wine64" winepath -u "$("$wine64" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')\\Programs" 2>/dev/null)
menu=$("$wine64" winepath -u "$("$wine64" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
installed() {  # NAME: the program of that name is installed and answers
    [[ -f $programs/$1/ipblocks.exe && -f $menu/$1.lnk ]] || return 1
    "$wine64" reg query "$uninstall\\$1" /v DisplayVersion >/dev/null 2>&1 || return 1
    [[ $("$wine64" "$programs/$1/ipblocks-cli.exe" --tsv 10.0.0.1 | tail -n 1) == *10.0.0.255 ]]
}

"$wineserver" -w
"$wine32" "$work"/ipblocks-*-win32.exe /S
"$wineserver" -w
"$wine64" "$work"/ipblocks-*-win64.exe /S
"$wineserver" -w
installed "ipblocks (32-bit)" || fail "installing the 64-bit program replaced the 32-bit one"
installed ipblocks || fail "the 64-bit program is not installed"
file "$programs/ipblocks (32-bit)/ipblocks.exe" | grep -q 'PE32 ' || fail "the 32-bit folder holds another kind"
file "$programs/ipblocks/ipblocks.exe" | grep -q 'PE32+' || fail "the 64-bit folder holds another kind"
# shellcheck disable=SC2012 # a listing to read, of plain names
echo "both installed side by side: $(ls "$programs" | tr '\n' ',' | sed 's/,$//; s/,/, /g')"

"$wine32" "$programs/ipblocks (32-bit)/Uninstall.exe" /S
"$wineserver" -w
! installed "ipblocks (32-bit)" || fail "the 32-bit program is still installed"
installed ipblocks || fail "removing the 32-bit program broke the 64-bit one"
"$wine64" "$programs/ipblocks/Uninstall.exe" /S
"$wineserver" -w
[[ ! -e $programs ]] || fail "left behind: $(ls -R "$programs")"
echo "removing one leaves the other working; removing both leaves nothing"
