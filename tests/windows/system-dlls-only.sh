#!/usr/bin/env bash
# The DLLs a Windows program imports are all part of Windows itself: the C
# and C++ runtimes of MinGW are linked in. (ws2_32 reads and writes addresses
# for the tool's --block and --range: Windows has it since Windows 95.)
# usage: system-dlls-only.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
status=0
for program in "$@"; do
    dlls=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
    others=$(grep -vxE '(kernel32|msvcrt|user32|gdi32|advapi32|shell32|comctl32|ole32|oleaut32|ws2_32)\.dll' \
        <<<"$dlls" || true)
    echo "${program##*/} imports: $(tr '\n' ' ' <<<"$dlls")"
    [[ -z $others ]] || { echo "FAIL: not part of Windows: $others"; status=1; }
done
exit $status
