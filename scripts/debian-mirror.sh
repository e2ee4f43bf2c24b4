#!/usr/bin/env bash
# Prints the mirror that gives this machine Debian itself, from apt's sources
# in either format, so that other releases come from the same place.
# usage: scripts/debian-mirror.sh
set -euo pipefail
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
shopt -s nullglob
sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
[[ -e ${sources[0]} ]] || sources=("${sources[@]:1}")
awk -v suite="$codename" '
    /^deb / { sub(/\[[^]]*\] */, ""); if ($3 == suite) { print $2; found = 1; exit } }
    /^URIs:/ { uris = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) { print uris; found = 1; exit } }
    /^$/ { uris = "" }
    END { exit !found }' "${sources[@]}"
