#!/usr/bin/env bash
# Remakes the pictures of the showcase's scenes in docs/showcase/ (one PNG per
# scene, 640 x 480): builds the showcase and runs its end-to-end test, which
# takes them on a virtual X server.
#
# Usage: scripts/showcase_shots.sh [BUILD-DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target showcase qz_shotcheck
QZ_SHOWCASE_SHOTS="$PWD/docs/showcase" bash tests/e2e/showcase_test.sh "$build" "$build"
ls -l docs/showcase
