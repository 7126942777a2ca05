#!/usr/bin/env bash
# Soak run of the noise demo: runs build/noise-demo on a virtual X server
# (Xvfb) for a given time, then ends it with a real Escape key press, and
# reports what it saw.
#
# Usage: scripts/soak.sh SECONDS [SAMPLE-SECONDS]      (default sample: 30 s)
#   BUILD=dir   a build folder with the benchmarks (default build-bench, as
#               make bench makes it; noise-demo and bench/qz_fps_read are built
#               there when missing)
#   SCREEN=WxH  the virtual screen (default 960x720: the picture at scale 3)
#
# Measured, every sample and at the end:
#   resident memory   VmRSS of /proc/<pid>/status
#   CPU use           utime + stime of /proc/<pid>/stat over the wall time
#   frames            the demo's own FPS line, read from a screenshot by
#                     qz_fps_read (bench/fps_read.cpp; the line shows the
#                     frames presented in the last second); frames in all =
#                     the mean of the readings times the seconds run
# Memory must not grow: the report compares the first sample (taken once the
# first picture is up) with the last, and the script fails when the demo grew
# by more than 1 MiB, or did not end with status 1 on Escape.
set -uo pipefail

seconds=${1:?usage: scripts/soak.sh SECONDS [SAMPLE-SECONDS]}
sample=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
screen=${SCREEN:-960x720}
demo=$build/noise-demo
fpsread=$build/bench/qz_fps_read
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "soak: $tool is missing (scripts/setup.sh test)" >&2; exit 2; }
done
if [ ! -x "$demo" ] || [ ! -x "$fpsread" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_BENCH=ON \
    -DQZ_BUILD_TESTS=OFF >/dev/null || { echo "soak: cannot configure $build (scripts/setup.sh bench)" >&2; exit 2; }
  cmake --build "$build" -j "$(nproc)" --target noise-demo qz_fps_read >/dev/null || exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qz-soak.XXXXXX")
xvfb_pid=""
demo_pid=""
cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then kill "$demo_pid"; wait "$demo_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A virtual X server on a free display (it picks the number and reports it).
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
[ -s "$work/displayfd" ] || { echo "soak: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/displayfd")"

ticks=$(getconf CLK_TCK)
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status"; }
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$demo_pid/stat"; }  # utime + stime
now_ms() { date +%s%3N; }
fps() {
  import -window root -depth 8 "ppm:$work/shot.ppm" 2>/dev/null && "$fpsread" "$work/shot.ppm" 2>/dev/null | tail -n1
}

"$demo" >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
launched=$(now_ms)
# Up once the FPS line reads (the first screenshots may show the black start).
first_fps=""
for _ in $(seq 60); do
  sleep 0.5
  kill -0 "$demo_pid" 2>/dev/null || { echo "soak: the demo ended by itself" >&2; cat "$work/demo.err" >&2; exit 1; }
  first_fps=$(fps) && [ -n "$first_fps" ] && [ "$first_fps" != "FPS ?" ] && break
  first_fps=""
done
[ -n "$first_fps" ] || { echo "soak: no FPS line on the screen within 30 s" >&2; exit 1; }

start_ms=$(now_ms)
start_rss=$(rss_kib)
start_cpu=$(cpu_ticks)
max_rss=$start_rss
readings=()
echo "soak: noise-demo (pid $demo_pid) on $DISPLAY ($screen), up after $(( (start_ms - launched) )) ms"
printf '%8s %10s %8s %6s\n' "seconds" "RSS KiB" "CPU %" "FPS"
printf '%8d %10d %8s %6s\n' 0 "$start_rss" "-" "$first_fps"
last_ms=$start_ms
last_cpu=$start_cpu
end_ms=$(( start_ms + seconds * 1000 ))
while :; do
  left=$(( end_ms - $(now_ms) ))
  [ "$left" -le 0 ] && break
  step=$(( sample * 1000 < left ? sample * 1000 : left ))
  sleep "$(awk -v ms="$step" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -0 "$demo_pid" 2>/dev/null || { echo "soak: the demo ended by itself" >&2; cat "$work/demo.err" >&2; exit 1; }
  t=$(now_ms); rss=$(rss_kib); cpu=$(cpu_ticks); f=$(fps)
  [ "$rss" -gt "$max_rss" ] && max_rss=$rss
  [ -n "$f" ] && [ "$f" != "FPS ?" ] && readings+=("$f")
  printf '%8d %10d %8s %6s\n' $(( (t - start_ms) / 1000 )) "$rss" \
    "$(awk -v c=$((cpu - last_cpu)) -v hz="$ticks" -v ms=$((t - last_ms)) 'BEGIN { printf "%.1f", 100 * c / hz / (ms / 1000) }')" \
    "${f:-?}"
  last_ms=$t
  last_cpu=$cpu
done

stop_ms=$(now_ms)
end_rss=$(rss_kib)
end_cpu=$(cpu_ticks)
# A real key press ends the demo: status 1, nothing on standard error.
xdotool key Escape
status=""
for _ in $(seq 50); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
  echo "soak: the demo still runs 5 s after Escape" >&2
else
  wait "$demo_pid"; status=$?
fi
demo_pid=""

wall=$(awk -v ms=$((stop_ms - start_ms)) 'BEGIN { printf "%.1f", ms / 1000 }')
mean=$(printf '%s\n' "${readings[@]}" | awk '{ s += $1; n++ } END { if (n) printf "%.1f", s / n; else print "?" }')
low=$(printf '%s\n' "${readings[@]}" | sort -n | head -n1)
high=$(printf '%s\n' "${readings[@]}" | sort -n | tail -n1)
frames=$(awk -v m="$mean" -v w="$wall" 'BEGIN { if (m == "?") print "?"; else printf "%d", m * w }')
cpu=$(awk -v c=$((end_cpu - start_cpu)) -v hz="$ticks" -v w="$wall" 'BEGIN { printf "%.1f", 100 * c / hz / w }')
growth=$(( end_rss - start_rss ))
echo "---"
echo "ran:          ${wall} s"
echo "frames:       about $frames (FPS line: mean $mean, lowest ${low:-?}, highest ${high:-?}, ${#readings[@]} readings)"
echo "resident:     start $start_rss KiB, end $end_rss KiB, highest $max_rss KiB, growth $growth KiB"
echo "CPU:          ${cpu}% of one core"
echo "Escape:       exit status ${status:-none}"
[ -s "$work/demo.err" ] && { echo "standard error:"; cat "$work/demo.err"; }

ok=1
[ "$status" = 1 ] || { echo "FAIL: the demo did not end with status 1 on Escape"; ok=0; }
[ "$growth" -le 1024 ] || { echo "FAIL: resident memory grew by $growth KiB"; ok=0; }
[ "$ok" = 1 ] && echo "soak: passed" && exit 0
exit 1
