#!/usr/bin/env bash
# Makes the ZIP and the installer of a Windows build with CPack, checks what
# they hold, and installs and uninstalls the program with the installer, for
# one user and silently, under Wine.
# usage: installer-test.sh BUILD_DIR [WINE]
set -euo pipefail
build=$1 wine=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
zip=$(ls "$work"/ipblocks-*.zip) installer=$(ls "$work"/ipblocks-*.exe)
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt ipblocks-cli.exe ipblocks.exe " ]] || fail "the ZIP holds: $listing"
while read -r size name; do
    ((size < 1024 * 1024)) || fail "$name is $size bytes, not under 1 MB"
done < <(unzip -Zl "$zip" | awk '$NF ~ /\.exe$/ {print $4, $NF}')
grep -aq 'requestedExecutionLevel level="asInvoker"' "$installer" ||
    fail "the installer asks for more than the user's own rights"
echo "packages: ${zip##*/} ($listing), ${installer##*/}"

# The installer is of the build's kind, and runs under that kind's Wine.
if [[ -z $wine ]]; then
    echo "SKIP: no Wine here for this build's installer"
    exit 77
fi
wineserver=$(dirname "$wine")/wineserver
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ipblocks'
"$wineserver" -w
"$wine" "$installer" /S
"$wineserver" -w
home=$("$wine" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
folder=$("$wine" winepath -u "$home\\Programs\\ipblocks" 2>/dev/null)
for file in ipblocks.exe ipblocks-cli.exe LICENSE.txt Uninstall.exe; do
    [[ -f $folder/$file ]] || fail "not installed: $file"
done
menu=$("$wine" winepath -u "$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\ipblocks.lnk" 2>/dev/null)
[[ -f $menu ]] || fail "no Start-menu entry"
"$wine" reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "not listed among installed programs"
out=$("$wine" "$folder/ipblocks-cli.exe" --tsv 10.0.0.1 | tail -n 1)
[[ $out == $'256\t10.0.0.0\t10.0.0.255\t255.255.255.0\t10.0.0.255' ]] || fail "the installed tool printed: $out"
echo "installed for this user: $(ls "$folder" | tr '\n' ' ')"

"$wine" "$folder/Uninstall.exe" /S
"$wineserver" -w
[[ ! -e $folder ]] || fail "left behind: $(ls "$folder")"
[[ ! -e $menu ]] || fail "the Start-menu entry is left"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "still listed among installed programs"
echo "uninstalled: nothing left"
