#!/usr/bin/env bash
# Renders the hicolor PNG icons from ipblocks.svg; commit what it writes.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" ipblocks.svg -o "hicolor/${size}x${size}/ipblocks.png"
done
