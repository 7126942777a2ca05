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

# ---- tune.mid: the sound scene's music, looped with notify ----
# A standard MIDI file of format 1, 96 ticks a quarter note, 120 beats a minute:
# a tempo track, then a square lead (channel 1), a synth bass (channel 2) and
# drums (channel 10) over four bars of Am F C G, 8 s. No track sets the
# channel volume (controller 7): the scene fades the music with it.
awk '
  function b(v) { data = data sprintf("\\%03o", v); n++ }
  function vlq(v,   s, k) {  # a variable-length quantity, most significant group first
    s[0] = v % 128; k = 0
    while (v >= 128) { v = int(v / 128); s[++k] = 128 + v % 128 }
    for (; k >= 0; k--) b(s[k])
  }
  function ev(tick, st, d1, d2) { vlq(tick - last); last = tick; b(st); b(d1); if (d2 >= 0) b(d2) }
  function begin_track() { data = ""; n = 0; last = 0 }
  function end_track(tick) {
    vlq(tick - last); b(255); b(47); b(0)
    printf "MTrk"; w32(n); printf "%s", data
  }
  function w32(v) { printf "\\%03o\\%03o\\%03o\\%03o", int(v / 16777216) % 256, int(v / 65536) % 256, int(v / 256) % 256, v % 256 }
  BEGIN {
    end = 4 * 4 * 96
    printf "MThd"; w32(6); printf "\\000\\001\\000\\004\\000\\140"
    # the tempo track: 500,000 microseconds a quarter note, 4/4
    begin_track()
    vlq(0); b(255); b(81); b(3); b(7); b(161); b(32)
    vlq(0); b(255); b(88); b(4); b(4); b(2); b(24); b(8)
    end_track(end)
    # the lead: eighth notes of A minor pentatonic, 0 a rest
    split("69 72 76 74 72 69 67 69  72 74 76 79 76 74 72 74  76 79 81 79 76 74 72 74  76 74 72 69 67 0 69 0", m, " ")
    begin_track(); ev(0, 192, 80, -1)
    for (i = 1; i <= 32; i++) if (m[i] > 0) { t = (i - 1) * 48; ev(t, 144, m[i], 92); ev(t + 40, 128, m[i], 64) }
    end_track(end)
    # the bass: quarter notes
    split("45 45 40 45  41 41 48 41  48 48 43 48  43 43 40 40", s, " ")
    begin_track(); ev(0, 193, 38, -1)
    for (i = 1; i <= 16; i++) { t = (i - 1) * 96; ev(t, 145, s[i], 100); ev(t + 90, 129, s[i], 64) }
    end_track(end)
    # the drums: a closed hi-hat every eighth, the kick on 1 and 3, the snare on 2 and 4
    begin_track()
    for (i = 0; i < 32; i++) {
      t = i * 48; d = (i % 4 == 0) ? ((i % 8 == 0) ? 36 : 38) : 0
      ev(t, 153, 42, 70); if (d) ev(t, 153, d, 110)
      ev(t + 24, 137, 42, 0); if (d) ev(t + 24, 137, d, 0)
    }
    end_track(end)
  }' >"$tmp/tune.esc"
printf '%b' "$(cat "$tmp/tune.esc")" >tune.mid
