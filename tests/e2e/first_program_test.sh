#!/usr/bin/env bash
# first-program end to end on a virtual X server (Xvfb, 1400 x 1000, no window
# manager), driven with real mouse moves and key presses (xdotool):
#   - full screen the 640 x 480 picture is scaled by 2 and centred at (60, 20);
#     the sprite follows the pointer in picture coordinates, the text pixels lie
#     in the boxes the program printed from the text extents, the arrows move
#     the box, Escape ends it with status 1;
#   - windowed the same inside the window, and a right click ends it.
#
# Usage: first_program_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
set -uo pipefail

dir="$2/examples/first_program"
prog="$dir/first-program"
check="$2/tests/qz_shotcheck"
if [ ! -x "$prog" ]; then
  echo "skipped: no $prog (examples not built)"
  exit 0
fi
. "$(dirname "$0")/lib.sh"
e2e_begin first xdotool
prog_pid=""
on_exit() { [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null; }
start_x 1400x1000

# Starts the program (in its folder, beside its files) and waits for its window.
start() {
  (cd "$dir" && exec ./first-program "$@") >"$work/out.log" 2>&1 &
  prog_pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --name . 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window"
  sleep 2  # the fade from black
}

# Ends it with the given xdotool action and checks the status.
finish() {
  local what="$1"
  shift
  xdotool "$@"
  expect_end "$prog_pid" "$what" 5
  prog_pid=""
  sleep 0.3
}

# Takes screenshots until the checks hold (at most about 5 seconds).
shoot_check() {  # what left top scale check...
  local what="$1"
  shift
  for _ in $(seq 20); do
    shot "$work/shot.ppm"
    "$check" first "$work/shot.ppm" "$@" >"$work/check.log" 2>&1 && { pass "$what"; return 0; }
    sleep 0.25
  done
  fail "$what"
  cat "$work/check.log"
  return 1
}

# The text boxes the program printed: "text N: x y w h".
texts() { awk '/^text [0-9]+:/ { printf " text:%s,%s,%s,%s", $3, $4, $5, $6 }' "$work/out.log"; }

# Drives one run: the picture at (left, top) at the given scale.
drive() {  # mode left top scale
  local mode="$1" left="$2" top="$3" scale="$4"
  # shellcheck disable=SC2046
  shoot_check "$mode: text pixels inside the boxes of their extents" "$left" "$top" "$scale" $(texts)
  for at in "200 150" "451 333" "37 401"; do
    set -- $at
    xdotool mousemove $((left + scale * $1 + scale / 2)) $((top + scale * $2 + scale / 2))
    shoot_check "$mode: sprite follows the pointer to ($1, $2)" "$left" "$top" "$scale" "sprite:$1,$2"
  done
  shoot_check "$mode: box at its start" "$left" "$top" "$scale" "box:300,300"
  xdotool keydown Right
  sleep 0.6
  xdotool keyup Right
  xdotool keydown Down
  sleep 0.4
  xdotool keyup Down
  # 4 pixels a frame while the key was down.
  shoot_check "$mode: the arrows moved the box" "$left" "$top" "$scale" "box:moved"
}

# ---- full screen: scale 2, centred ----
start
drive "full screen" 60 20 2
finish Escape key Escape

# ---- windowed: the picture 3 across and 21 down in the window, scale 1 ----
start --windowed
eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window at $X, $Y, $WIDTH x $HEIGHT"
[ "$WIDTH" = 646 ] && [ "$HEIGHT" = 504 ] && pass "windowed: 646 x 504" || fail "windowed: window is $WIDTH x $HEIGHT"
drive "windowed" $((X + 3)) $((Y + 21)) 1
finish "a right click" mousemove --window "$win" 100 100 click 3

e2e_finish first_program
