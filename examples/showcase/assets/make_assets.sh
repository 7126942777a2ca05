#!/bin/sh
# Regenerates the showcase's assets (the outputs are committed beside this script).
#
#   palette.bmp   8-bit 16x16 BMP, pixel i = index i; its 256-entry colour table
#                 at byte 54 is the showcase's palette:
#                   0..9      black (0 is the colour key)
#                   10..25    16 greys, 15 .. 240
#                   26..241   a 6x6x6 colour cube, levels 0, 51, .., 255:
#                             index 26 + 36 r + 6 g + b
#                   242..245  orange, pink, sky blue, gold
#                   246..255  white
#                 0..9 and 246..255 are never the nearest entry to any colour (0
#                 and the cube come first), so windowed mode, which leaves them
#                 as the display had them, looks the same.
#   tiles.bmp     24-bit 592x16 BMP: 37 tiles of 16x16, "0".."9", "A".."Z", ".",
#                 yellow over orange with a dark red shadow, on black (index 0)
#   picture.bmp   24-bit 320x240 BMP: a landscape, dithered to the palette, with
#                 no black pixel (so no pixel becomes the colour key)
#
# Needs ImageMagick and the DejaVu fonts.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---- the palette: one "r g b" line per entry ----
awk 'BEGIN {
  for (i = 0; i < 10; i++) print 0, 0, 0
  for (i = 0; i < 16; i++) print 15 * (i + 1), 15 * (i + 1), 15 * (i + 1)
  for (r = 0; r < 6; r++) for (g = 0; g < 6; g++) for (b = 0; b < 6; b++) print 51 * r, 51 * g, 51 * b
  print 255, 128, 0; print 255, 105, 180; print 135, 206, 235; print 255, 215, 0
  for (i = 0; i < 10; i++) print 255, 255, 255
}' >"$tmp/palette.txt"

# palette.bmp, byte for byte: file header, info header, colour table
# (blue, green, red, 0), then 16 rows of 16 indexes, bottom row first.
awk '
  function b(v) { printf "\\%03o", v }
  function w16(v) { b(v % 256); b(int(v / 256) % 256) }
  function w32(v) { w16(v % 65536); w16(int(v / 65536)) }
  { red[NR - 1] = $1; green[NR - 1] = $2; blue[NR - 1] = $3 }
  END {
    printf "BM"; w32(14 + 40 + 1024 + 256); w32(0); w32(14 + 40 + 1024)
    w32(40); w32(16); w32(16); w16(1); w16(8); w32(0); w32(256); w32(2835); w32(2835); w32(256); w32(0)
    for (i = 0; i < 256; i++) { b(blue[i]); b(green[i]); b(red[i]); b(0) }
    for (y = 15; y >= 0; y--) for (x = 0; x < 16; x++) b(16 * y + x)
  }' "$tmp/palette.txt" >"$tmp/palette.esc"
printf '%b' "$(cat "$tmp/palette.esc")" >palette.bmp

# The palette as an image, for dithering the picture to it (entries 10..245).
awk 'BEGIN { print "P3\n236 1\n255" } NR > 10 && NR <= 246 { print }' "$tmp/palette.txt" >"$tmp/palette.ppm"

# ---- tiles.bmp ----
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
draw=""
i=0
for c in 0 1 2 3 4 5 6 7 8 9 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z .; do
  draw="$draw -annotate +$((16 * i + 2))+14 $c"
  i=$((i + 1))
done
# shellcheck disable=SC2086
convert -size 592x16 xc:black -font "$font" -pointsize 18 +antialias -fill white $draw "$tmp/mask.png"
convert "$tmp/mask.png" -roll +1+1 -fill "rgb(102,0,0)" -opaque white "$tmp/shadow.png"
convert -size 592x16 xc:"rgb(255,153,0)" -fill "rgb(255,255,51)" -draw "rectangle 0,0 591,7" "$tmp/gradient.png"
convert "$tmp/shadow.png" "$tmp/gradient.png" "$tmp/mask.png" -composite -type TrueColor BMP3:tiles.bmp

# ---- picture.bmp ----
convert -size 320x240 gradient:"rgb(20,60,160)-rgb(140,210,255)" \
  -fill "rgb(255,220,80)" -draw "circle 244,58 244,86" \
  -fill "rgb(255,250,200)" -draw "circle 244,58 244,76" \
  -fill "rgb(110,100,160)" -draw "polygon 0,150 40,95 80,130 130,70 185,135 230,90 290,140 320,115 320,170 0,170" \
  -fill "rgb(245,245,255)" -draw "polygon 130,70 118,84 126,82 133,88 142,80" \
  -fill "rgb(245,245,255)" -draw "polygon 40,95 32,106 38,104 44,108 48,103" \
  -fill "rgb(60,140,60)" -draw "polygon 0,175 60,140 120,165 200,130 270,160 320,145 320,240 0,240" \
  -fill "rgb(70,130,220)" -draw "ellipse 150,205 70,16 0,360" \
  -fill "rgb(150,200,255)" -draw "ellipse 150,203 50,6 0,360" \
  -fill "rgb(120,70,30)" -draw "rectangle 38,175 44,200" -draw "rectangle 268,165 274,192" \
  -fill "rgb(20,90,40)" -draw "polygon 41,130 22,180 60,180" -draw "polygon 271,122 252,170 290,170" \
  -fill "rgb(230,90,60)" -draw "rectangle 196,170 236,196" \
  -fill "rgb(150,40,40)" -draw "polygon 190,172 216,150 242,172" \
  -fill "rgb(255,230,120)" -draw "rectangle 204,180 212,188" \
  -dither FloydSteinberg -remap "$tmp/palette.ppm" -type TrueColor BMP3:picture.bmp

# ---- blip.wav: the first program's sound on Space (sox) ----
sox -n -r 22050 -c 1 -b 16 blip.wav synth 0.15 sine 660-1320 fade 0.004 0.15 0.06 vol 0.5
