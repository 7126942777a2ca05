#!/usr/bin/env bash
# Remakes the capture pictures of the README by pressing the capture keys in
# the real programs on a virtual X server: the noise demo (a picture with Print
# Screen, half a second of recording with Shift+Print Screen) and a showcase fade
# (Right goes to the next scene through a fade out and in).
# Usage: scripts/capture_docs.sh [BUILD-DIR]   (default build; writes docs/capture/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$root/docs/capture"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-capture-docs.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 960x720x24 -nolisten tcp -noreset 3>"$work/displayfd" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/displayfd")"

# Runs a program in its own directory, presses the keys given as
# "xdotool arguments|seconds to wait" steps, then Escape; moves what it wrote.
run() {
  local name=$1; shift
  local dir="$work/$name"
  mkdir "$dir"
  (cd "$dir" && exec "$@") 2>"$dir.err" &
  local pid=$!
  sleep 3
  for step in "${steps[@]}"; do
    xdotool ${step%|*}
    sleep "${step#*|}"
  done
  xdotool key Escape
  wait "$pid" || true
  cat "$dir.err"
}

steps=("mousemove 480 360 key Print|0.5" "key shift+Print|0.5" "key shift+Print|0.3")
run demo "$build/noise-demo"
mv "$work"/demo/qz-*.png "$out/noise-demo.png"
mv "$work"/demo/qz-*.gif "$out/noise-demo.gif"

steps=("mousemove 480 360 key shift+Print|0.5" "keydown Right|0.1" "keyup Right|1.5" "key shift+Print|0.3")
run showcase "$build/examples/showcase/showcase" --scene 3 --assets "$root/examples/showcase/assets"
mv "$work"/showcase/qz-*.gif "$out/showcase-fade.gif"
ls -l "$out"
