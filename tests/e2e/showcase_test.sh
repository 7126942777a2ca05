#!/usr/bin/env bash
# The showcase end to end on a virtual X server (Xvfb, 1024 x 768, no window
# manager), driven by real key presses: Right, Space and Return step forward
# through all twelve scenes, Right wraps round, Left steps back, a digit jumps,
# Escape ends it with status 1. Each scene is checked from a screenshot
# (shotcheck showcase: bands, indicator, the scene's own colours and text
# bands) and from a second one a moment later (its animation moved). The
# sound goes to SDL's disk driver: the sound scene's keys are heard in its
# file. Then the windowed mode: the picture lies in its window at 1:1.
#
# Usage: showcase_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
# QZ_SHOWCASE_SHOTS=DIR saves one picture per scene there (scene-01.png ..),
# as README shows them (scripts/showcase_shots.sh).
# QZ_E2E_KEEP=1 keeps the work directory (screenshots, logs).
set -uo pipefail

prog="$2/examples/showcase/showcase"
shotcheck="$2/tests/qz_shotcheck"
if [ ! -x "$prog" ]; then
  echo "skipped: no $prog (examples not built)"
  exit 0
fi
. "$(dirname "$0")/lib.sh"
e2e_begin showcase xdotool convert
[ -x "$shotcheck" ] || { fail "no $shotcheck"; exit 1; }

shots="${QZ_SHOWCASE_SHOTS:-}"
[ -n "$shots" ] && mkdir -p "$shots"
prog_pid=""
on_exit() { [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null; }

start_x 1024x768
shot() { import -window root -depth 8 "$work/$1.ppm" 2>>"$work/import.log"; }

# A real key press: down, held a little (the program looks at the keyboard
# state once a frame), up.
press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

origin=()  # the picture's place, for windowed runs: X Y

# Waits (up to $2 seconds) until a screenshot shows scene $1 faded in; the
# screenshot is $work/scene-$1.ppm and the check's report $work/scene-$1.check.
await_scene() {
  local n=$1 tries=$(( ${2:-8} * 4 ))
  for _ in $(seq "$tries"); do
    if ! kill -0 "$prog_pid" 2>/dev/null; then
      fail "scene $n: the showcase ended by itself"
      cat "$work/err.log"
      return 1
    fi
    shot "scene-$n" && "$shotcheck" showcase "$work/scene-$n.ppm" "$n" "${origin[@]}" >"$work/scene-$n.check" &&
      return 0
    sleep 0.25
  done
  fail "scene $n not shown within ${2:-8} s"
  grep FAIL "$work/scene-$n.check"
  return 1
}

# Scene $1 is on show: its animation moves, and (full screen) its picture is saved.
check_scene() {
  local n=$1
  pass "scene $n: $(grep -c '^ok' "$work/scene-$n.check") checks of its picture"
  sleep 0.4
  shot "later-$n"
  if "$shotcheck" showcase-moved "$work/scene-$n.ppm" "$work/later-$n.ppm" "${origin[@]}" >"$work/moved-$n.check"; then
    pass "scene $n: the animation moves"
  else
    fail "scene $n: nothing moved"
    grep FAIL "$work/moved-$n.check"
  fi
  if [ -n "$shots" ] && [ ${#origin[@]} = 0 ]; then
    local at
    at=$(sed -n 's/.*picture at (\([0-9]*\), \([0-9]*\)), scale 1$/+\1+\2/p' "$work/scene-$n.check")
    [ -n "$at" ] && convert "$work/scene-$n.ppm" -crop "640x480$at" +repage "$shots/scene-$(printf %02d "$n").png"
  fi
}

# Waits up to 3 s for the showcase to end; checks status 1 and a silent end.
# SDL's disk driver announces itself on standard error: those two lines are its.
expect_exit() {
  sed -i '/^CRITICAL: You are using the SDL disk i\/o audio driver!$/d; /^CRITICAL:  Writing to file \[/d' "$work/err.log"
  expect_end "$prog_pid" "$1" 3 "$work/err.log"
  prog_pid=""
}

# The loudest sample in bytes [from, to) of the disk driver's file (16-bit stereo).
loudest() {
  tail -c +"$(($1 + 1))" "$work/audio.raw" | head -c "$(($2 - $1))" | od -An -v -td2 -w2 |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
size_of() { stat -c %s "$work/audio.raw" 2>/dev/null || echo 0; }

# ---- full screen: every scene, forward, round and back ----
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
"$prog" >"$work/out.log" 2>"$work/err.log" &
prog_pid=$!
xdotool mousemove 512 384
if await_scene 1 20; then
  check_scene 1
  keys=(x Right space Return Right Right Right Right Right Right Right Right)
  for n in $(seq 2 12); do
    press "${keys[$((n - 1))]}"
    await_scene "$n" || break
    check_scene "$n"
  done
  if [ "${n:-}" = 12 ]; then
    # The sound scene: its drone from the start, then the drone stopped (D)
    # and an effect (X): heard in the file after the key, silence before it.
    sleep 0.5
    [ "$(loudest 0 "$(size_of)")" -gt 2000 ] && pass "scene 12: the drone is heard" || fail "scene 12: no drone"
    press d
    sleep 0.5
    quiet=$(size_of)
    sleep 0.3
    before=$(size_of)
    silent=$(loudest "$quiet" "$before")
    [ "$silent" -lt 50 ] && pass "scene 12: D stops the drone" || fail "scene 12: not silent after D ($silent)"
    press x
    sleep 0.6
    heard=$(loudest "$before" "$(size_of)")
    [ "$heard" -gt 2000 ] && pass "scene 12: X is heard (loudest sample $heard)" || fail "scene 12: X not heard ($heard)"
  fi
  press Right && await_scene 1 && pass "Right after the last scene wraps to the first"
  press Left && await_scene 12 && pass "Left steps back"
  press 4 && await_scene 4 && pass "a digit jumps to its scene"
fi
press Escape
expect_exit Escape

# ---- windowed: the picture at 1:1 inside its window ----
"$prog" --windowed --scene 6 >"$work/out.log" 2>"$work/err.log" &
prog_pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name . 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -n "$win" ]; then
  eval "$(xdotool getwindowgeometry --shell "$win")"
  echo "window at $X, $Y, $WIDTH x $HEIGHT"
  [ "$WIDTH" = 646 ] && [ "$HEIGHT" = 504 ] && pass "windowed: the window has room for 640 x 480" ||
    fail "windowed: the window is $WIDTH x $HEIGHT"
  # Border and margin on the left, border, caption and margin on top.
  origin=($((X + 3)) $((Y + 21)))
  xdotool mousemove $((X + 320)) $((Y + 260))
  if await_scene 6 20; then
    check_scene 6
    press Right && await_scene 7 && pass "windowed: Right steps on"
  fi
else
  fail "windowed: no window"
fi
press Escape
expect_exit "Escape (windowed)"

e2e_finish "showcase end to end"
