#!/usr/bin/env bash
# Line coverage that the fuzz corpora reach, per source file of each target.
# Builds the targets once more with clang's source-based coverage
# (build-fuzz-cov), runs each once over its working corpus (build-fuzz/corpus/
# <target>, left by fuzz/run.sh; the seeds when there is none) and prints
# llvm-cov's report for the files the target is about.
#
# Usage: fuzz/coverage.sh [target...]     (default: bmp palette text draw)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz-cov
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp palette text draw)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BUILD_FUZZ=ON \
  -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_EXAMPLES=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target qz_fuzzers >/dev/null

files_of() {
  case "$1" in
    bmp) echo platform/gdi/bitmap_file.cpp platform/gdi/shapes.cpp draw/bitmap_file.cpp ;;
    palette) echo palette/palette_file.cpp palette/store.cpp ;;
    text) echo platform/kernel/cp932.cpp platform/gdi/font.cpp platform/gdi/objects.cpp draw/gdi_text.cpp ;;
    draw) echo draw/clip_blit.cpp draw/fill.cpp draw/effects.cpp draw/tile_text.cpp display/frame.cpp platform/ddraw/ddraw.cpp ;;
  esac
}

for target in "${targets[@]}"; do
  corpus=$root/build-fuzz/corpus/$target
  [ -d "$corpus" ] || corpus=$root/fuzz/corpus/$target
  rm -f "$build"/"$target".profraw
  LLVM_PROFILE_FILE="$build/$target.profraw" "$build/fuzz/${target}_fuzz" -runs=0 "$corpus" >"$build/$target.log" 2>&1
  llvm-profdata merge -sparse "$build/$target.profraw" -o "$build/$target.profdata"
  echo "== $target: $(find "$corpus" -type f | wc -l) inputs from $corpus"
  files=()
  for f in $(files_of "$target"); do files+=("$root/$f"); done
  llvm-cov report "$build/fuzz/${target}_fuzz" -instr-profile="$build/$target.profdata" "${files[@]}" |
    sed "s|$root/||"
done
