#!/usr/bin/env bash
# Runs a Windows program under Wine with the screen at DPI dots per inch,
# then puts the setting back. Wine's desktop belongs to the X display of the
# first program that needs it, so this waits for the Wine of any earlier run
# to end first, and for its own to end after.
# usage: at-dpi.sh WINE DPI PROGRAM.exe ARGS...
set -euo pipefail
wine=$1 dpi=$2
shift 2
wineserver=$(dirname "$wine")/wineserver
key='HKCU\Control Panel\Desktop'
"$wineserver" -w
"$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
# Wine 10 gives its monitors their DPI once, as its server starts (for `reg`
# too): the program's Wine must start after that one ends, or its windows
# keep the old DPI while the system DPI is the new one.
"$wineserver" -w
status=0
IPBLOCKS_EXPECTED_DPI=$dpi "$wine" "$@" || status=$?
"$wine" reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
"$wineserver" -w
exit $status
