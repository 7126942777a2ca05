#!/usr/bin/env bash
# The window as a user handles it, under a window manager (openbox on Xvfb):
#   - a title outside ASCII reaches the manager right in WM_NAME and
#     _NET_WM_NAME, with the program in the C locale (xprop);
#   - maximized, the window shows the picture at the largest whole scale that
#     fits, centred on black; restored, as before;
#   - Alt+Enter makes a windowed program's window fill the screen (the same
#     rule) and Alt+Enter again brings it back;
#   - in a maximized window and one filling the screen, the pointer still maps
#     to picture pixels: first-program's sprite follows it (shotcheck first).
# window-check's window is 326 x 264; its picture (white outermost pixels)
# starts 3 across and 21 down.
#
# Usage: window_size_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
set -uo pipefail

check="$2/examples/window_check/window-check"
first="$2/examples/first_program/first-program"
shotcheck="$2/tests/qz_shotcheck"
if [ ! -x "$check" ] || [ ! -x "$first" ]; then
  echo "skipped: examples not built"
  exit 0
fi
. "$(dirname "$0")/lib.sh"
e2e_begin size openbox wmctrl xdotool xwininfo xprop convert
prog_pid=""
win=""
on_exit() { [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null; }

start_x 1400x1100 wm

start() {
  env -u LANG -u LC_ALL -u LC_CTYPE "$@" >"$work/out.log" 2>"$work/err.log" &
  prog_pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { fail "$1: no window"; return 1; }
}

colour() { convert "$work/shot.ppm" -format "%[pixel:p{$1,$2}]" info:; }
brightest() { convert "$work/shot.ppm" -crop "$3x$4+$1+$2" +repage -format '%[max]' info:; }

# The picture of a 326 x 264 window shown in an output of W x H at (X, Y) on
# the screen: at the largest whole scale, centred; checked at its top-left
# white pixel, with black above it.
check_fit() {  # what x y w h
  local what=$1 x=$2 y=$3 w=$4 h=$5 s ox oy
  s=$(( w / 326 < h / 264 ? w / 326 : h / 264 ))
  ox=$(( x + (w - 326 * s) / 2 )); oy=$(( y + (h - 264 * s) / 2 ))
  local px=$(( ox + 3 * s )) py=$(( oy + 21 * s )) ok=0
  for _ in $(seq 40); do
    shot "$work/shot.ppm"
    [ "$(colour "$px" "$py")" = "srgb(255,255,255)" ] && [ "$(colour $((px - 1)) $((py - 1)))" = "srgb(0,0,0)" ] &&
      ok=1 && break
    sleep 0.25
  done
  if [ "$ok" = 1 ]; then
    pass "$what: the picture at scale $s, centred in $w x $h (top-left white pixel at $px, $py)"
  else
    fail "$what: no picture at scale $s at ($px, $py) in $w x $h"
    return
  fi
  [ "$(brightest "$x" "$y" "$w" $(( oy - y + 21 * s )))" = 0 ] && pass "$what: black above the picture" ||
    fail "$what: above the picture is not black"
}

# The window's drawing area on the screen: X Y W H.
area() {
  local info
  info=$(xwininfo -id "$win")
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
    "$(sed -n 's/.*Width: *//p' <<<"$info") $(sed -n 's/.*Height: *//p' <<<"$info")"
}

# ---- a title outside ASCII, the program in the C locale ----
mkdir -p "$work/run"
cp "$(dirname "$0")/../../examples/showcase/assets/"{palette.bmp,tiles.bmp,blip.wav} "$work/run/"
cd "$work/run" || exit 1
if start "$first" --windowed; then
  title="はじめての qz — café"
  # The sprite follows the pointer in picture pixels, however the window is
  # shown: its 646 x 504 window at the largest whole scale, centred, the
  # picture 3 across and 21 down in it.
  follows() {  # what x y w h
    local s=$(( $4 / 646 < $5 / 504 ? $4 / 646 : $5 / 504 ))
    local left=$(( $2 + ($4 - 646 * s) / 2 + 3 * s )) top=$(( $3 + ($5 - 504 * s) / 2 + 21 * s )) ok=0
    xdotool mousemove $(( left + s * 200 + s / 2 )) $(( top + s * 150 + s / 2 ))
    for _ in $(seq 20); do
      shot "$work/shot.ppm"
      "$shotcheck" first "$work/shot.ppm" "$left" "$top" "$s" sprite:200,150 >"$work/check.log" 2>&1 && ok=1 && break
      sleep 0.25
    done
    [ "$ok" = 1 ] && pass "$1: the sprite follows the pointer to (200, 150) at scale $s" ||
      { fail "$1: the sprite is not under the pointer"; cat "$work/check.log"; }
  }
  sleep 2  # its fade from black
  wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
  sleep 1.5
  read -r x y w h <<<"$(area)"
  follows "maximized" "$x" "$y" "$w" "$h"
  wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
  sleep 1
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key alt+Return
  sleep 1.5
  follows "Alt+Enter" 0 0 1400 1100
  xdotool key alt+Return
  sleep 1
  for property in WM_NAME _NET_WM_NAME; do
    got=$(LC_ALL=C.UTF-8 xprop -id "$win" "$property" 2>&1)
    case "$got" in
      *"\"$title\""*) pass "$property is the title: $got" ;;
      *) fail "$property: $got" ;;
    esac
  done
  wmctrl -i -c "$win"
  expect_end "$prog_pid" "the close button (first program)" 5
  prog_pid=""
fi
cd - >/dev/null || exit 1

# ---- maximized and restored; Alt+Enter and back ----
if start "$check" --windowed; then
  sleep 1
  read -r x y w h <<<"$(area)"
  check_fit "opened" "$x" "$y" "$w" "$h"
  wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
  sleep 1.5
  read -r x y w h <<<"$(area)"
  [ "$w" -gt 1000 ] && pass "maximized: $w x $h" || fail "not maximized: $w x $h"
  check_fit "maximized" "$x" "$y" "$w" "$h"
  wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
  sleep 1.5
  read -r x y w h <<<"$(area)"
  check_fit "restored" "$x" "$y" "$w" "$h"

  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key alt+Return
  sleep 1.5
  check_fit "Alt+Enter" 0 0 1400 1100
  xdotool key alt+Return
  sleep 1.5
  read -r x y w h <<<"$(area)"
  [ "$w" -lt 1400 ] && pass "Alt+Enter again: a window of $w x $h" || fail "Alt+Enter again: still $w x $h"
  check_fit "Alt+Enter again" "$x" "$y" "$w" "$h"
  wmctrl -i -c "$win"
  expect_end "$prog_pid" "the close button (window-check)" 5
  prog_pid=""
fi

e2e_finish "window sizes end to end"
