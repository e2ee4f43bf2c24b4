#!/usr/bin/env bash
# Makes the ZIP and the installer of a Windows build with CPack, checks what
# they hold (version resources, manifests, winget's manifest against its
# schema), and installs and uninstalls the program with the installer, for
# one user and silently, under Wine, with the tool put on the user's PATH
# and taken off again.
# usage: installer-test.sh BUILD_DIR [WINE]
set -euo pipefail
build=$1 wine=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
zip=$(ls "$work"/ipblocks-*.zip) installer=$(ls "$work"/ipblocks-*.exe)
# In byte order: a locale's collation would put LICENSE.txt last.
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt ipblocks-cli.exe ipblocks.exe " ]] || fail "the ZIP holds: $listing"
while read -r size name; do
    ((size < 1024 * 1024)) || fail "$name is $size bytes, not under 1 MB"
done < <(unzip -Zl "$zip" | awk '$NF ~ /\.exe$/ {print $4, $NF}')
grep -aq 'requestedExecutionLevel level="asInvoker"' "$installer" ||
    fail "the installer asks for more than the user's own rights"
echo "packages: ${zip##*/} ($listing), ${installer##*/}"

# What Explorer's Properties and winget see.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' \
          "$build/CPackConfig.cmake" | head -n 1)
case $installer in
    *-win64.exe) name=ipblocks architecture=x64 ;;
    *) name="ipblocks (32-bit)" architecture=x86 ;;
esac
check=$(dirname "$0")/check-windows-files.py
unzip -q -d "$work/zip" "$zip"
"$check" version "$installer" "$version" "FileDescription=$name installer"
"$check" manifest "$installer" asInvoker
"$check" version "$work/zip/ipblocks.exe" "$version" OriginalFilename=ipblocks.exe
"$check" manifest "$work/zip/ipblocks.exe" asInvoker Microsoft.Windows.Common-Controls PerMonitorV2
"$check" version "$work/zip/ipblocks-cli.exe" "$version" OriginalFilename=ipblocks-cli.exe
"$check" manifest "$work/zip/ipblocks-cli.exe" asInvoker
"$check" winget "$work/winget" "$(dirname "$0")/winget-schema" "$installer" "$architecture"

# The installer is of the build's kind, and runs under that kind's Wine.
if [[ -z $wine ]]; then
    echo "SKIP: no Wine here for this build's installer"
    exit 77
fi
wineserver=$(dirname "$wine")/wineserver
key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name"
value() {  # KEY NAME: a registry value's data, or nothing
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
home=$("$wine" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
programs=$("$wine" winepath -u "$home\\Programs" 2>/dev/null)
folder=$programs/$name
# A PATH of the user's own, which must come back as it was.
"$wineserver" -w
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\mine;%USERPROFILE%\bin' /f >/dev/null 2>&1
[[ -e $programs ]] && programs_before=yes || programs_before=no
"$wine" "$installer" /S /ADDTOPATH
"$wineserver" -w
for file in ipblocks.exe ipblocks-cli.exe LICENSE.txt Uninstall.exe; do
    [[ -f $folder/$file ]] || fail "not installed: $file"
done
menu=$("$wine" winepath -u "$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\$name.lnk" 2>/dev/null)
[[ -f $menu ]] || fail "no Start-menu entry"
[[ -n $(value "$key" UninstallString) ]] || fail "not listed among installed programs"
[[ $(value "$key" DisplayName) == "$name" ]] || fail "listed as $(value "$key" DisplayName)"
[[ $(value "$key" URLInfoAbout) == http* ]] || fail "the uninstall entry has no URLInfoAbout"
size=$(($(value "$key" EstimatedSize)))
installed=$(du -s --apparent-size --block-size=1024 "$folder" | cut -f1)
((size > 0 && size >= installed - 8 && size <= installed + 8)) ||
    fail "EstimatedSize is $size KB; the folder holds $installed KB"
path=$(value 'HKCU\Environment' Path)
[[ $path == "C:\\mine;%USERPROFILE%\\bin;$home\\Programs\\$name" ]] || fail "PATH after installing: $path"
out=$("$wine" "$folder/ipblocks-cli.exe" --tsv 10.0.0.1 | tail -n 1)
[[ $out == $'256\t10.0.0.0\t10.0.0.255\t255.255.255.0\t10.0.0.255' ]] || fail "the installed tool printed: $out"
# shellcheck disable=SC2012 # a listing to read, of plain names
echo "installed for this user: $(ls "$folder" | tr '\n' ' ')(EstimatedSize $size KB; the tool on PATH)"

"$wine" "$folder/Uninstall.exe" /S
"$wineserver" -w
[[ ! -e $folder ]] || fail "left behind: $(ls "$folder")"
[[ ! -e $menu ]] || fail "the Start-menu entry is left"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "still listed among installed programs"
path=$(value 'HKCU\Environment' Path)
[[ $path == 'C:\mine;%USERPROFILE%\bin' ]] || fail "PATH after uninstalling: $path"
if [[ $programs_before == no && -e $programs ]]; then
    fail "the Programs folder the installer made is left"
fi
echo "uninstalled: nothing left, PATH as it was"

# A PATH longer than the installer's strings hold is left alone, not cut.
long="C:\\mine$(printf ';C:\\tools\\%04d' $(seq 1 110))"
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long" /f >/dev/null 2>&1
"$wine" "$installer" /S /ADDTOPATH
"$wineserver" -w
[[ -f $folder/ipblocks-cli.exe ]] || fail "with a long PATH, nothing was installed"
[[ $(value 'HKCU\Environment' Path) == "$long" ]] ||
    fail "a PATH of ${#long} characters was changed: $(value 'HKCU\Environment' Path | head -c 200)…"
"$wine" "$folder/Uninstall.exe" /S
"$wineserver" -w
[[ $(value 'HKCU\Environment' Path) == "$long" ]] || fail "uninstalling changed the long PATH"
# Nor does the uninstaller cut one that grew long after the install.
"$wine" reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1
"$wine" "$installer" /S /ADDTOPATH
"$wineserver" -w
grown="$long;$home\\Programs\\$name"
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$grown" /f >/dev/null 2>&1
"$wine" "$folder/Uninstall.exe" /S
"$wineserver" -w
[[ $(value 'HKCU\Environment' Path) == "$grown" ]] ||
    fail "uninstalling cut a PATH that grew to ${#grown} characters: $(value 'HKCU\Environment' Path | head -c 200)…"
"$wine" reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1
[[ ! -e $folder ]] || fail "left behind after the long-PATH round: $(ls "$folder")"
echo "a PATH of ${#long} characters is left as it was, by the installer and the uninstaller"
