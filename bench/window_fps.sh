#!/usr/bin/env bash
# The noise demo in a real X window (a virtual X server, Xvfb): its frames per
# second, read from the FPS line in screenshots, and the processor time it uses,
# from /proc/PID/stat, as a share of one core.
#
# Usage: bench/window_fps.sh [BUILD-DIR] [SECONDS] [SCREEN]
#   BUILD-DIR  a configured build tree (default build-bench; noise-demo and
#              qz_fps_read are built there when missing)
#   SECONDS    how long to measure after 3 s of warm-up (default 20)
#   SCREEN     the virtual screen, WxH (default 1024x768)
# Needs Xvfb and ImageMagick's import (scripts/setup.sh test).
set -uo pipefail

build="${1:-build-bench}"
seconds="${2:-20}"
size="${3:-1024x768}"
for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh test)"; exit 2; }
done
if [ ! -x "$build/noise-demo" ] || [ ! -x "$build/bench/qz_fps_read" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_BENCH=ON \
    -DQZ_BUILD_TESTS=OFF >/dev/null || exit 2
  cmake --build "$build" -j "$(nproc)" --target noise-demo qz_fps_read >/dev/null || exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qz-fps.XXXXXX")
xvfb_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ -n "${QZ_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
[ -s "$work/displayfd" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 2; }
export DISPLAY=":$(head -n1 "$work/displayfd")"

"$build/noise-demo" 2>"$work/demo.log" &
demo_pid=$!
sleep 3
kill -0 "$demo_pid" 2>/dev/null || { echo "the demo ended early"; cat "$work/demo.log"; exit 2; }

# Processor time (user + system) of a process, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
demo_start=$(ticks "$demo_pid")
x_start=$(ticks "$xvfb_pid")
t_start=$(date +%s.%N)

readings=()
end=$(( $(date +%s) + seconds ))
i=0
while [ "$(date +%s)" -lt "$end" ]; do
  sleep 2
  import -window root -depth 8 "ppm:$work/shot$i.ppm" 2>/dev/null || continue
  if fps=$("$build/bench/qz_fps_read" "$work/shot$i.ppm" 2>/dev/null); then readings+=("$fps"); fi
  i=$((i + 1))
done

demo_end=$(ticks "$demo_pid")
x_end=$(ticks "$xvfb_pid")
t_end=$(date +%s.%N)

awk -v d0="$demo_start" -v d1="$demo_end" -v x0="$x_start" -v x1="$x_end" -v t0="$t_start" -v t1="$t_end" \
    -v hz="$hz" -v size="$size" -v readings="${readings[*]:-}" 'BEGIN {
  elapsed = t1 - t0
  n = split(readings, r, " ")
  # the median reading (readings are whole frames per second)
  for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (r[j] + 0 < r[i] + 0) { t = r[i]; r[i] = r[j]; r[j] = t }
  median = n ? r[int((n + 1) / 2)] : "none"
  cpu = 100 * (d1 - d0) / hz / elapsed
  printf "screen %s, %.1f s measured\n", size, elapsed
  printf "frames per second (read from the picture): median %s of %d readings:", median, n
  for (i = 1; i <= n; ++i) printf " %s", r[i]
  printf "\nnoise-demo processor use: %.1f%% of one core (target <= 5%%)\n", cpu
  printf "X server processor use:   %.1f%% of one core\n", 100 * (x1 - x0) / hz / elapsed
  exit (n > 0 && cpu <= 5) ? 0 : 1
}'
