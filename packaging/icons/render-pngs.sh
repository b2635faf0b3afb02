#!/usr/bin/env bash
# Draws the PNG sizes of the program's icon from qinghe.svg; run after changing the drawing and commit
# the results (the build only copies them). Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    mkdir -p "$size"
    rsvg-convert --width "$size" --height "$size" qinghe.svg --output "$size/qinghe.png"
done
