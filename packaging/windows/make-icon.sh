#!/bin/sh
# Makes tolvamere.ico from tolvamere.svg: 16, 32 and 48 px as bitmaps, which
# every Windows version reads, and 256 px as PNG, as Windows stores large icons.
# Run by hand after changing the SVG, and commit both; the build uses the .ico.
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 32 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "$work/$size.png" "$here/tolvamere.svg"
done
icotool --create --output "$here/tolvamere.ico" \
  "$work/16.png" "$work/32.png" "$work/48.png" --raw="$work/256.png"
icotool --list "$here/tolvamere.ico"
