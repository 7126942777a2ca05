#!/bin/sh
# Regenerates the palette-file fixtures with ImageMagick. Each is a 16x16 image;
# the colours are the ones the tests expect (see tests/palette_file_test.cpp).
#   colours256.bmp  8-bit, 256 distinct colours: red (37 i) & 255, green
#                   (101 i + 7) & 255, blue i, for i = 0..255
#   colours20.bmp   8-bit, 20 colours: red 12 i, green 255 - 12 i, blue (50 i) & 255,
#                   i = 0..19; ImageMagick pads the table with zero entries to 256
#   gradient16.bmp  4-bit, red-to-blue gradient: a 16-entry table followed by the
#                   pixels, 246 bytes in all (shorter than a 256-entry table)
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk 'BEGIN { print "P3\n16 16\n255"; for (i = 0; i < 256; i++) print (i * 37) % 256, (i * 101 + 7) % 256, i }' \
  >"$tmp/colours256.ppm"
awk 'BEGIN { print "P3\n16 16\n255"; for (p = 0; p < 256; p++) { i = p % 20; print 12 * i, 255 - 12 * i, (50 * i) % 256 } }' \
  >"$tmp/colours20.ppm"
convert "$tmp/colours256.ppm" -type Palette -compress none BMP3:colours256.bmp
convert "$tmp/colours20.ppm" -type Palette -compress none BMP3:colours20.bmp
convert -size 16x16 gradient:red-blue -type Palette -compress none BMP3:gradient16.bmp
