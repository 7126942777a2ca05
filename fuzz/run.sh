#!/usr/bin/env bash
# Runs one fuzz target for a given time: fuzz/run.sh <bmp|palette|text|draw|wav|mci> <seconds> [libFuzzer options...]
# Build first with `make fuzz`. The checked-in seeds (fuzz/corpus/<target>) are
# copied into a working corpus under build-fuzz/, which grows as the fuzzer finds
# new paths; findings (crash-*, timeout-*, oom-*) land in build-fuzz/findings/.
# One input taking longer than 10 s counts as a hang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?target: bmp, palette, text, draw, wav or mci}
seconds=${2:?seconds}
shift 2
binary=$root/build-fuzz/fuzz/${target}_fuzz
[ -x "$binary" ] || { echo "run.sh: $binary missing: run make fuzz first" >&2; exit 2; }
work=$root/build-fuzz/corpus/$target
findings=$root/build-fuzz/findings/$target
mkdir -p "$work" "$findings"
cp -n "$root/fuzz/corpus/$target"/* "$work"/ 2>/dev/null || true
exec "$binary" "$work" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" "$@"
