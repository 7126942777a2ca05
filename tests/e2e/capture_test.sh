#!/usr/bin/env bash
# Capture end to end: the noise demo on a virtual X server (Xvfb), real key
# presses: Print Screen saves a picture, Shift+Print Screen starts and stops a
# recording. The files appear in the working directory with their names on
# standard error; the picture is one frame of the demo's noise, the recording
# such frames taken 50 times a second (the demo shows 60: one in six, or more
# on a busy machine, is left out). A recording left open by Escape is finished.
#
# Usage: capture_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
# Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh test).
# QZ_E2E_GIF=path.gif keeps the recording there; QZ_E2E_KEEP=1 keeps the work directory.
set -uo pipefail

demo="$1/noise-demo"
shotcheck="$2/tests/qz_shotcheck"
check="$2/tests/qz_capturecheck"
. "$(dirname "$0")/lib.sh"
e2e_begin e2e-capture xdotool
for f in "$demo" "$shotcheck" "$check"; do [ -x "$f" ] || { fail "no $f"; exit 1; }; done

demo_pid=""
on_exit() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null; wait "$demo_pid" 2>/dev/null; fi
}

start_x 960x720
mkdir "$work/run"
(cd "$work/run" && exec "$demo") >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
shown=0
for _ in $(seq 60); do
  sleep 0.25
  kill -0 "$demo_pid" 2>/dev/null || break
  shot "$work/shot.ppm" && "$shotcheck" picture "$work/shot.ppm" >"$work/shot.check" && { shown=1; break; }
done
[ "$shown" = 1 ] || { fail "no picture of the demo within 15 s"; cat "$work/demo.err"; exit 1; }

xdotool mousemove 480 360 key Print
sleep 0.5
xdotool key shift+Print
sleep 2
xdotool key shift+Print
sleep 0.5
# A second recording, left open: Escape ends the program, which finishes it.
xdotool key shift+Print
sleep 0.5
xdotool key Escape
expect_end "$demo_pid" "Escape (a recording open)" 3
demo_pid=""

cat "$work/demo.err"
pngs=("$work"/run/qz-*.png)
gifs=("$work"/run/qz-*.gif)
if [ "${#pngs[@]}" = 1 ] && [ -f "${pngs[0]}" ]; then
  name=$(basename "${pngs[0]}")
  [[ "$name" =~ ^qz-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ ]] && pass "Print Screen wrote $name" || fail "badly named $name"
  grep -q "^qz: wrote $name" "$work/demo.err" && pass "standard error names it" || fail "$name not named on standard error"
  if "$check" png "${pngs[0]}"; then pass "the picture is the frame shown"; else fail "the picture"; fi
else
  fail "expected one picture, found: ${pngs[*]}"
fi
if [ "${#gifs[@]}" = 2 ] && [ -f "${gifs[1]}" ]; then
  for gif in "${gifs[@]}"; do
    name=$(basename "$gif")
    [[ "$name" =~ ^qz-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.gif$ ]] && pass "Shift+Print Screen wrote $name" || fail "badly named $name"
    grep -q "^qz: wrote $name" "$work/demo.err" && pass "standard error names it" || fail "$name not named on standard error"
    if out=$("$check" gif "$gif"); then
      echo "$out"
      fps=$(echo "$out" | sed -n 's/.*: \([0-9.]*\) frames per second.*/\1/p')
      if awk -v f="$fps" 'BEGIN { exit !(f >= 30 && f <= 50) }'; then
        pass "$name: taken 50 times a second, frames of their own ($fps)"
      else
        fail "$name: $fps frames a second"
      fi
    else
      echo "$out"
      fail "$name is not a recording of the demo"
    fi
  done
  first_seconds=$("$check" gif "${gifs[0]}" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p')
  awk -v s="$first_seconds" 'BEGIN { exit !(s >= 1.5 && s <= 3.5) }' && pass "the first recording lasts about 2 s ($first_seconds s)" ||
    fail "the first recording lasts $first_seconds s"
  if [ -n "${QZ_E2E_GIF:-}" ]; then cp "${gifs[0]}" "$QZ_E2E_GIF" && echo "recording saved: $QZ_E2E_GIF"; fi
else
  fail "expected two recordings, found: ${gifs[*]}"
fi

e2e_finish "capture end to end"
