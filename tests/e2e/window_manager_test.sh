#!/usr/bin/env bash
# The programs under a real window manager (openbox on Xvfb, as on a desktop):
# the manager places and decorates the window after it opens, and moves it on
# request. A moved or shown window shows black (its class's background, or,
# for a class without one, its own picture taken along) wherever the program
# has not drawn, never a ghost of an earlier picture; the
# full-screen demo covers the screen; the close button (wmctrl -c, the
# manager's close request) ends each program with status 1.
#
# Usage: window_manager_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
# Needs Xvfb, openbox, wmctrl, xdotool, xwininfo and ImageMagick (scripts/setup.sh test).
set -uo pipefail

demo="$1/noise-demo"
check="$2/examples/window_check/window-check"
showcase="$2/examples/showcase/showcase"
shotcheck="$2/tests/qz_shotcheck"
. "$(dirname "$0")/lib.sh"
e2e_begin wm openbox wmctrl xdotool xwininfo convert
if [ ! -x "$check" ] || [ ! -x "$showcase" ]; then
  echo "skipped: examples not built"
  exit 0
fi
[ -x "$shotcheck" ] || { fail "no $shotcheck"; exit 1; }
prog_pid=""
win=""
on_exit() { [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null; }

start_x 1024x768 wm

# Starts a program and waits for its window to be mapped.
start() {
  "$@" >"$work/out.log" 2>"$work/err.log" &
  prog_pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { fail "$1: no window"; return 1; }
}

# CX, CY: where the window's drawing area lies on the screen (the manager's
# frame around it not included).
origin() {
  CX=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left X: *//p')
  CY=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left Y: *//p')
}

colour() { convert "$work/shot.ppm" -format "%[pixel:p{$1,$2}]" info:; }
# The brightest channel of a rectangle: 0 when it is all black.
brightest() { convert "$work/shot.ppm" -crop "$3x$4+$1+$2" +repage -format '%[max]' info:; }

# Takes screenshots until pixel (x, y) shows the colour, at most about 10 s.
shoot_until() {
  for _ in $(seq 40); do
    shot "$work/shot.ppm"
    [ "$(colour "$1" "$2")" = "$3" ] && return 0
    sleep 0.25
  done
  return 1
}

# Waits up to 5 s for the program to end; checks status 1.
expect_exit() {
  expect_end "$prog_pid" "$1" 5
  prog_pid=""
}

# window-check's window: 326 x 264 at twice the size; the picture (white
# outermost pixels) starts 3 across and 21 down, doubled. Above it lies a strip
# the program never draws: it must be black, wherever the window has been.
check_window() {
  local when=$1
  origin
  if ! shoot_until $((CX + 6)) $((CY + 42)) "srgb(255,255,255)"; then
    fail "$when: no picture at ($((CX + 6)), $((CY + 42)))"
    return
  fi
  pass "$when: the picture lies in the window at ($((CX + 6)), $((CY + 42)))"
  [ "$(brightest "$CX" "$CY" 652 42)" = 0 ] && pass "$when: black above the picture, no ghost" ||
    fail "$when: the strip above the picture is not black"
  [ "$(brightest "$CX" $((CY + 42)) 6 480)" = 0 ] && pass "$when: black left of the picture" ||
    fail "$when: left of the picture is not black"
}

# ---- windowed: placed by the manager, then moved twice, then closed ----
if start "$check" --windowed; then
  check_window "opened"
  wmctrl -i -r "$win" -e 0,150,100,-1,-1
  sleep 1
  check_window "moved"
  wmctrl -i -r "$win" -e 0,40,30,-1,-1
  sleep 1
  check_window "moved again"
  wmctrl -i -c "$win"
  expect_exit "the close button (windowed)"
fi

# ---- a program that fades in at start, its window in a class of its own (no
# background brush, as a program registers its own): the manager frames the
# window, moving it, while the first picture fades in; the picture goes along
# with the window, and no slice of it stays in the strip above ----
if start "$check" --windowed --own-class --fade-in; then
  check_window "faded in (own class)"
  wmctrl -i -r "$win" -e 0,150,100,-1,-1
  sleep 1
  check_window "faded in (own class), moved"
  wmctrl -i -c "$win"
  expect_exit "the close button (own class)"
fi

# ---- the showcase windowed: its scene, and no ghost after a move ----
if start "$showcase" --windowed --scene 6; then
  wmctrl -i -r "$win" -e 0,200,120,-1,-1
  sleep 1
  origin
  ok=0
  for _ in $(seq 40); do
    shot "$work/showcase.ppm"
    "$shotcheck" showcase "$work/showcase.ppm" 6 $((CX + 3)) $((CY + 21)) >"$work/showcase.check" && ok=1 && break
    sleep 0.25
  done
  [ "$ok" = 1 ] && pass "showcase: scene 6 in its moved window" || { fail "showcase: scene 6 not shown"; grep FAIL "$work/showcase.check"; }
  cp "$work/showcase.ppm" "$work/shot.ppm"
  [ "$(brightest "$CX" "$CY" 646 21)" = 0 ] && pass "showcase: black above the picture, no ghost" ||
    fail "showcase: the strip above the picture is not black"
  wmctrl -i -c "$win"
  expect_exit "the close button (showcase)"
fi

# ---- the demo in full screen covers the screen ----
if start "$demo"; then
  ok=0
  for _ in $(seq 40); do
    shot "$work/demo.ppm"
    "$shotcheck" picture "$work/demo.ppm" >"$work/demo.check" && ok=1 && break
    sleep 0.25
  done
  [ "$ok" = 1 ] && pass "full screen: the demo covers the screen at scale 3, no frame" ||
    { fail "full screen: the demo does not cover the screen"; grep FAIL "$work/demo.check"; }
  wmctrl -i -c "$win"
  expect_exit "the close button (full screen)"
fi

e2e_finish "window manager end to end"
