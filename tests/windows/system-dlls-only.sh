#!/usr/bin/env bash
# The DLLs a Windows program imports are all part of Windows itself: the C
# and C++ runtimes of MinGW are linked in.
# usage: system-dlls-only.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1 program=$2
dlls=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
others=$(grep -vxE 'kernel32\.dll|msvcrt\.dll|user32\.dll|advapi32\.dll|shell32\.dll' <<<"$dlls" || true)
echo "imports: $(tr '\n' ' ' <<<"$dlls")"
[[ -z $others ]] || { echo "FAIL: not part of Windows: $others"; exit 1; }
