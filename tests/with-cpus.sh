#!/usr/bin/env bash
# Runs COMMAND on the first N of the CPUs this process may use, as a machine
# of N cores would run it: the C library and the browser engine size their
# heaps and thread pools by the CPUs they may use. Skipped (77) where fewer
# than N are there.
# usage: with-cpus.sh N COMMAND ARGS...
set -euo pipefail
wanted=$1
shift
allowed=()
IFS=, read -ra ranges <<<"$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
for range in "${ranges[@]}"; do
    first=${range%-*}
    last=${range#*-}
    for ((cpu = first; cpu <= last; ++cpu)); do allowed+=("$cpu"); done
done
if ((${#allowed[@]} < wanted)); then
    echo "skipped: $wanted CPUs wanted, ${#allowed[@]} here"
    exit 77
fi
chosen=$(IFS=,; echo "${allowed[*]:0:wanted}")
exec taskset -c "$chosen" "$@"
