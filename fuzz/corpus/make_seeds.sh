#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets: small files, made here.
#   bmp/      tiny BMPs of every format the reader takes (ImageMagick, and the
#             tests' variants), each with 16 bytes appended that choose the
#             stretch and the block copied
#   palette/  palette files of 0, 54, 100 and 1078 bytes and an 8-bit BMP
#   text/     a few code page 932 and 1252 texts, followed by the bytes that
#             choose the font and the position
#   draw/     a few short operation lists
set -euo pipefail
cd "$(dirname "$0")"
rm -rf bmp palette text draw
mkdir -p bmp palette text draw
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---- bmp ----
convert -size 5x4 gradient:red-blue "$tmp/g.png"
convert -size 9x2 pattern:checkerboard "$tmp/c.png"
# 35 distinct colours: more than a 4-bit table holds.
awk 'BEGIN { print "P3\n7 5\n255"; for (i = 0; i < 35; i++) print (i * 37) % 256, (i * 101 + 7) % 256, i * 7 }' \
  >"$tmp/g35.ppm"
tail16() { printf '\000\010\000\001\000\002\000\060\000\040\000\000\000\000\000\002'; }
# seed OUT FORMAT INPUT OPTION...: the BMP in FORMAT (BMP, BMP2, BMP3), then the tail
seed() {
  local out=$1 format=$2 input=$3; shift 3
  convert "$input" "$@" "$format:bmp/$out"
  tail16 >>"bmp/$out"
}
seed pal8.bmp BMP3 "$tmp/g35.ppm" -type Palette -compress none
seed pal4.bmp BMP3 "$tmp/g.png" -colors 12 -type Palette -compress none
seed mono1.bmp BMP3 "$tmp/c.png" -type Bilevel
seed rgb24.bmp BMP3 "$tmp/g.png" -type TrueColor
seed argb32.bmp BMP "$tmp/g.png" -alpha set -type TrueColorAlpha
seed rgb565.bmp BMP "$tmp/g.png" -type TrueColor -define bmp:subtype=RGB565
seed rle8.bmp BMP3 "$tmp/g35.ppm" -type Palette -compress RLE
seed os2.bmp BMP2 "$tmp/g.png" -type Palette
# rgb24 stored top down: the height field (offset 22) negated, -4.
cp bmp/rgb24.bmp bmp/topdown24.bmp
printf '\374\377\377\377' | dd of=bmp/topdown24.bmp bs=1 seek=22 conv=notrunc status=none
# The variants of the tests (every header, bit-field layout and RLE op), with the tail.
for variant in ../../tests/data/bmp/variants/*.bmp; do
  cp "$variant" "bmp/v_$(basename "$variant")"
  tail16 >>"bmp/v_$(basename "$variant")"
done

# ---- palette ----
: >palette/empty
head -c 54 bmp/pal8.bmp >palette/headers54
head -c 100 bmp/pal8.bmp >palette/short100
convert -size 1x256 gradient:white-black -type Palette -compress none BMP3:palette/grey.bmp
head -c 1078 palette/grey.bmp >palette/table1078

# ---- text ----
# Text first; the fuzz target reads its parameters from the end.
params='\000\020\000\000\001\200\002\003'
printf "FPS 0$params" >text/fps
printf "\202\340\202\257\202\306\202\346$params" >text/mokepiyo      # もけぴよ
printf "\203\164\203\100\203\103\203\213 a\201$params" >text/lone_lead
printf "\261\262\263 \337$params" >text/halfwidth
printf "caf\351 \200\237\377$params" >text/cp1252

# ---- draw ----
# Operation lists: any bytes are a list; these only give the fuzzer a start.
printf '\000\001\002\003\004\005\006\007\010\011\012\013\014\015\016\017' >draw/ops1
printf '\377\376\375\374\373\372\371\370\367\366\365\364\363\362\361\360\000\000\000\000' >draw/ops2
printf '\020\040\060\100\120\140\160\200\220\240\260\300\320\340\360\001\021\041\061\101' >draw/ops3
