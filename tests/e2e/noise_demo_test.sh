#!/usr/bin/env bash
# The noise demo end to end, in a real X window on a virtual X server (Xvfb):
# the picture is checked from screenshots, and real key presses and a real
# click must end the program with status 1.
#
# Usage: noise_demo_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
# Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh test).
# QZ_E2E_SHOT=path.png also saves a screenshot of the running demo there (640x480).
# QZ_E2E_KEEP=1 keeps the work directory (screenshots, logs).
set -uo pipefail

demo="$1/noise-demo"
shotcheck="$2/tests/qz_shotcheck"
. "$(dirname "$0")/lib.sh"
e2e_begin e2e xdotool
[ -x "$demo" ] || { fail "no $demo"; exit 1; }
[ -x "$shotcheck" ] || { fail "no $shotcheck"; exit 1; }
demo_pid=""
on_exit() { stop_demo; }

# Ends the demo if it still runs (TERM, then KILL after 2 s).
stop_demo() {
  [ -n "$demo_pid" ] || return 0
  kill "$demo_pid" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$demo_pid" 2>/dev/null
  wait "$demo_pid" 2>/dev/null
  demo_pid=""
}

# Starts the demo and waits (up to 15 s) until a screenshot passes the picture
# checks; the last screenshot is $work/$1.ppm.
start_demo() {
  local name=$1
  "$demo" >"$work/$name.out" 2>"$work/$name.err" &
  demo_pid=$!
  for _ in $(seq 60); do
    sleep 0.25
    if ! kill -0 "$demo_pid" 2>/dev/null; then
      fail "$name: the demo ended by itself"
      cat "$work/$name.err"
      wait "$demo_pid"; demo_pid=""
      return 1
    fi
    shot "$work/$name.ppm" && "$shotcheck" picture "$work/$name.ppm" >"$work/$name.check" && return 0
  done
  fail "$name: no picture of the demo within 15 s"
  cat "$work/$name.check"
  stop_demo
  return 1
}

# Waits up to 3 s for the demo to end; checks status 1 and that no message was shown.
expect_exit() {
  expect_end "$demo_pid" "$1" 3 "$work/$1.err"
  demo_pid=""
}

# ---- a 960x720 screen: the picture at scale 3, noise that moves, Escape ----
start_x 960x720
if start_demo escape; then
  cat "$work/escape.check"
  pass "the picture fills the screen at scale 3 with noise, black odd rows and the FPS box"
  if [ -n "${QZ_E2E_SHOT:-}" ]; then
    sleep 1.5  # past the first FPS update
    shot "$work/readme.ppm" && convert "$work/readme.ppm" -sample 640x480 "$QZ_E2E_SHOT" &&
      echo "screenshot saved: $QZ_E2E_SHOT"
  fi
  sleep 0.3
  shot "$work/later.ppm"
  if "$shotcheck" changed "$work/escape.ppm" "$work/later.ppm"; then
    pass "the noise changes from frame to frame"
  else
    fail "the noise does not change"
  fi
  xdotool mousemove 480 360 key Escape
  expect_exit Escape
fi

if start_demo pause; then
  xdotool mousemove 480 360 key Pause
  expect_exit Pause
fi

if start_demo rightclick; then
  xdotool mousemove 480 360 click 3
  expect_exit "a right click"
fi

stop_demo
# ---- an 800x600 screen: scale 2, centred on black ----
start_x 800x600
if start_demo centred; then
  cat "$work/centred.check"
  grep -q "picture at (80, 60), scale 2" "$work/centred.check" && pass "the picture is centred at scale 2" ||
    fail "the picture is not centred at scale 2"
  xdotool mousemove 400 300 key Escape
  expect_exit "Escape on 800x600"
fi
# Closing the window (Alt+F4 asks the window to close).
if start_demo close; then
  xdotool mousemove 400 300 key alt+F4
  expect_exit "closing the window"
fi
stop_x

# ---- no display at all: the display cannot be opened ----
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR timeout 10 "$demo" >"$work/nodisplay.out" 2>"$work/nodisplay.err" </dev/null || status=$?
if [ "$status" = 1 ]; then pass "without a display the demo ends with status 1"; else fail "without a display: status $status"; fi
if grep -q 'DirectDrawを初期化出来ません(;;' "$work/nodisplay.err"; then
  pass "and says DirectDrawを初期化出来ません(;;"
else
  fail "without a display the message is missing"
  cat "$work/nodisplay.err"
fi
# One line says what to do; nothing of the libraries' own noise.
if grep -q 'set DISPLAY .*SDL_VIDEODRIVER=dummy' "$work/nodisplay.err" && ! grep -q 'XDG_RUNTIME_DIR' "$work/nodisplay.err" \
   && [ "$(wc -l <"$work/nodisplay.err")" -eq 2 ]; then
  pass "and one line says what to do"
else
  fail "without a display the advice is missing or buried"
  cat "$work/nodisplay.err"
fi

e2e_finish "noise demo end to end"
