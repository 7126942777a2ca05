#!/usr/bin/env bash
# window-check end to end on a virtual X server (Xvfb, 1024 x 768, no window
# manager): the full-screen picture is scaled by 3 and centred, the windowed
# one lies inside its window at twice its size, and Escape, Alt+F4 and a right
# click each end the program with status 1.
#
# Usage: window_check_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
set -uo pipefail

prog="$2/examples/window_check/window-check"
if [ ! -x "$prog" ]; then
  echo "skipped: no $prog (examples not built)"
  exit 0
fi
. "$(dirname "$0")/lib.sh"
e2e_begin wc xdotool convert
prog_pid=""
on_exit() { [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null; }
start_x 1024x768

# Starts the program and waits for its window to show a picture.
start() {
  "$prog" "$@" >"$work/out.log" 2>&1 &
  prog_pid=$!
  for _ in $(seq 100); do
    win=$(xdotool search --name . 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 1.5
}

# Ends it with the given xdotool action and checks the status.
finish() {
  local what="$1"
  shift
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool "$@"
  expect_end "$prog_pid" "$what" 5
  prog_pid=""
  sleep 0.3
}

pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
# Takes screenshots until pixel (x, y) shows the colour (a loaded machine may
# take a while to show the first picture), at most about 10 seconds.
shoot_until() {  # x y colour
  for _ in $(seq 40); do
    import -window root "$work/shot.png"
    [ "$(pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.25
  done
  return 1
}
expect() {  # x y colour what
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] && pass "$4" || fail "$4: ($1, $2) is $got, not $3"
}

# ---- full screen ----
start
shoot_until 32 24 "srgb(255,255,255)"
expect 32 24 "srgb(255,255,255)" "full screen: picture's top-left corner at (32, 24)"
expect 31 24 "srgb(0,0,0)" "full screen: black left of the picture"
expect 32 23 "srgb(0,0,0)" "full screen: black above the picture"
expect 991 743 "srgb(255,255,255)" "full screen: picture's bottom-right corner at (991, 743)"
expect 992 743 "srgb(0,0,0)" "full screen: black right of the picture"
expect 35 27 "srgb(255,0,0)" "full screen: first colour column, 3 x 3 pixels a pixel"
finish Escape key Escape

start
finish Alt+F4 key alt+F4

# ---- windowed ----
start --windowed
eval "$(xdotool getwindowgeometry --shell "$win")"
shoot_until $((X + 6)) $((Y + 42)) "srgb(255,255,255)"
echo "window at $X, $Y, $WIDTH x $HEIGHT"
[ "$WIDTH" = 652 ] && [ "$HEIGHT" = 528 ] && pass "windowed: 326 x 264 at twice the size" \
  || fail "windowed: window is $WIDTH x $HEIGHT"
# The picture starts 3 pixels across and 21 down in the window (border, margin, caption).
expect $((X + 6)) $((Y + 42)) "srgb(255,255,255)" "windowed: picture's top-left corner"
expect $((X + 5)) $((Y + 42)) "srgb(0,0,0)" "windowed: black left of the picture"
expect $((X + 6 + 639)) $((Y + 42 + 479)) "srgb(255,255,255)" "windowed: picture's bottom-right corner"
finish "a right click" mousemove --window "$win" 100 100 click 3

e2e_finish "window-check end to end"
