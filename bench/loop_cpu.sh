#!/usr/bin/env bash
# Processor use of programs in a real X window (Xvfb), from /proc: each runs
# for 3 s of warm-up, then SECONDS measured; frames are counted where the
# program says (the noise demo's FPS line is read by bench/window_fps.sh).
#
# Usage: bench/loop_cpu.sh [BUILD-DIR] [SECONDS] [SCREEN]
#   BUILD-DIR  a configured bench build (default build-bench); qz_frame_loop,
#              first-program and noise-demo are built there when missing
# Prints one line a run: the README's loop resting and spinning, windowed and
# full screen; first-program windowed and full screen; the noise demo.
set -uo pipefail
build="${1:-build-bench}"
seconds="${2:-15}"
size="${3:-1024x768}"
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup.sh test)"; exit 2; }
if [ ! -x "$build/bench/qz_frame_loop" ] || [ ! -x "$build/examples/first_program/first-program" ] ||
   [ ! -x "$build/noise-demo" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_BENCH=ON \
    -DQZ_BUILD_TESTS=OFF >/dev/null || exit 2
  cmake --build "$build" -j "$(nproc)" --target qz_frame_loop first-program noise-demo >/dev/null || exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qz-cpu.XXXXXX")
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
[ -s "$work/displayfd" ] || { echo "Xvfb did not start"; exit 2; }
export DISPLAY=":$(head -n1 "$work/displayfd")"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
measure() {  # name dir program args...
  local name="$1" dir="$2"
  shift 2
  (cd "$dir" && exec "$@") >/dev/null 2>&1 &
  pid=$!
  sleep 3
  kill -0 "$pid" 2>/dev/null || { echo "$name: ended early"; pid=""; return; }
  local t0 c0 t1 c1 x0 x1
  c0=$(ticks "$pid"); x0=$(ticks "$xvfb_pid"); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(ticks "$pid"); x1=$(ticks "$xvfb_pid"); t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
  awk -v n="$name" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { e = t1 - t0; printf "%-40s %5.1f%% of one core (X server %5.1f%%)\n", n, 100 * (c1 - c0) / hz / e, 100 * (x1 - x0) / hz / e }'
}
loop="$PWD/$build/bench/qz_frame_loop"
first="$PWD/$build/examples/first_program"
echo "screen $size, $seconds s measured each"
measure "README loop, resting, windowed" . "$loop" --windowed
measure "README loop, resting, full screen" . "$loop"
measure "README loop, WaitSinceMark(16), windowed" . "$loop" --windowed --spin
measure "README loop, WaitSinceMark(16), full screen" . "$loop" --spin
measure "first-program, windowed" "$first" ./first-program --windowed
measure "first-program, full screen" "$first" ./first-program
measure "noise demo (full screen)" . "$PWD/$build/noise-demo"
