#!/usr/bin/env bash
# Makes the BMP fixtures of tests/bitmap_file_test.cpp with ImageMagick.
#   many_*  5 x 4, twenty colours: pixel (x, y) has colour 1 + y * 5 + x of the
#           list below (the test palette holds colour k at index k)
#   few_*   5 x 3, six colours (colours 1..6, in the order of `few` below)
#   mono1   9 x 2, black and white (the order of `mono` below)
set -euo pipefail
cd "$(dirname "$0")"
colours=(none
  "255,0,0" "0,255,0" "0,0,255" "255,255,255" "255,255,0"
  "0,255,255" "255,0,255" "85,0,0" "0,85,0" "0,0,85"
  "170,0,0" "0,170,0" "0,0,170" "85,85,85" "170,170,170"
  "255,85,0" "0,85,255" "85,255,170" "170,85,255" "255,170,85")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# picture OUT WIDTH COLOUR... : rows of WIDTH pixels, colours as "r,g,b"
picture() {
  local out=$1 width=$2 rows=() row=() n=0
  shift 2
  for c in "$@"; do
    row+=("xc:rgb($c)")
    if (( ++n % width == 0 )); then
      convert -size 1x1 "${row[@]}" +append "$tmp/row$n.png"
      rows+=("$tmp/row$n.png")
      row=()
    fi
  done
  convert "${rows[@]}" -append "$out"
}

many=(); for k in $(seq 1 20); do many+=("${colours[$k]}"); done
picture "$tmp/many.png" 5 "${many[@]}"
few=(1 2 3 4 5  6 1 2 3 4  5 6 1 2 3)
args=(); for k in "${few[@]}"; do args+=("${colours[$k]}"); done
picture "$tmp/few.png" 5 "${args[@]}"
mono=(0 1 0 1 0 1 0 1 1  1 0 0 1 1 0 1 1 0)
args=(); for k in "${mono[@]}"; do if [ "$k" = 1 ]; then args+=("255,255,255"); else args+=("0,0,0"); fi; done
picture "$tmp/mono.png" 9 "${args[@]}"

convert "$tmp/many.png" -type TrueColor BMP3:many_rgb24.bmp
convert "$tmp/many.png" -type Palette -compress None BMP3:many_pal8.bmp
convert "$tmp/many.png" -type Palette -compress RLE BMP3:many_rle8.bmp
convert "$tmp/many.png" -type TrueColor -define bmp:subtype=RGB565 BMP:many_rgb565.bmp
convert "$tmp/many.png" -alpha on -type TrueColorAlpha BMP:many_argb32.bmp
convert "$tmp/few.png" -type Palette BMP3:few_pal4.bmp
convert "$tmp/few.png" -type Palette BMP2:few_os2.bmp
convert "$tmp/mono.png" -type Bilevel BMP3:mono1.bmp
python3 variants.py >/dev/null  # the variants with their expected colours (variants/list.txt)
