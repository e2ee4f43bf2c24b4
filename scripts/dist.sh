#!/usr/bin/env bash
# Makes a release's source tarball, ipblocks-VERSION.tar.gz, from the tag
# vVERSION (from HEAD when that tag does not exist yet), into OUT_DIR (the
# current folder by default). The same commit gives the same bytes.
# usage: scripts/dist.sh [OUT_DIR]
set -euo pipefail
out=$(realpath "${1:-.}")
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(ipblocks VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
debian=$(sed -n '1s/^ipblocks (\([^-)]*\)-[^)]*).*/\1/p' debian/changelog)
[[ $debian == "$version" ]] ||
    { echo "dist: debian/changelog is at $debian, the project at $version" >&2; exit 1; }
ref=HEAD
git rev-parse -q --verify "refs/tags/v$version" >/dev/null && ref=v$version
# git's own gzip -n: no name or time in the gzip header.
git archive --format=tar.gz --prefix="ipblocks-$version/" -o "$out/ipblocks-$version.tar.gz" "$ref"
echo "$out/ipblocks-$version.tar.gz ($ref)"
