#!/usr/bin/env bash
# Installs qz into a temporary prefix, builds the consumer project against it
# with CMake and with pkg-config, and runs both headless; then builds the
# README's "your first program" exactly as the README shows it (its source
# block and its CMakeLists.txt block) and runs it headless for a moment.
# Usage: install_test.sh <source-dir> <build-dir>
set -euo pipefail
src=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null

cmake -S "$src/tests/consumer" -B "$tmp/cmake-build" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
SDL_VIDEODRIVER=dummy "$tmp/cmake-build/consumer"

export PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig:$(find "$tmp/prefix" -name pkgconfig -type d | tr '\n' ':')"
c++ -o "$tmp/pc-consumer" "$src/tests/consumer/main.cpp" $(pkg-config --cflags --libs qz)
SDL_VIDEODRIVER=dummy "$tmp/pc-consumer"
# The first code block after each marker in README.md.
block() {  # marker file
  awk -v marker="$1" 'index($0, marker) { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$src/README.md" >"$2"
  [ -s "$2" ] || { echo "install test: no block after '$1' in README.md"; exit 1; }
}
mkdir "$tmp/first"
block "<!-- first-program:" "$tmp/first/first_program.cpp"
block "<!-- first-program-cmake -->" "$tmp/first/CMakeLists.txt"
diff -u "$src/examples/first_program/first_program.cpp" "$tmp/first/first_program.cpp" ||
  { echo "install test: README's first program differs from examples/first_program/first_program.cpp"; exit 1; }
cmake -S "$tmp/first" -B "$tmp/first/build" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/first/build" >/dev/null
# The pictures come from the package (the README's CMakeLists.txt copies them).
[ -f "$tmp/first/build/palette.bmp" ] && [ -f "$tmp/first/build/tiles.bmp" ] &&
  [ -f "$tmp/first/build/blip.wav" ] ||
  { echo "install test: the package's pictures were not copied beside first-program"; exit 1; }
status=0
(cd "$tmp/first/build" && SDL_VIDEODRIVER=dummy timeout 3 ./first-program >out.log 2>&1) || status=$?
[ "$status" = 124 ] || { echo "install test: first-program ended with status $status"; cat "$tmp/first/build/out.log"; exit 1; }
grep -q "^text 1: " "$tmp/first/build/out.log" || { echo "install test: first-program drew no text"; exit 1; }
# Every installed header stands on its own: it compiles alone, so it includes
# nothing that stayed behind in the source tree.
for header in $(cd "$tmp/prefix/include/qz" && find . -name '*.h' | sed 's|^\./||'); do
  printf '#include "%s"\n' "$header" | c++ -std=c++20 -fsyntax-only -x c++ - $(pkg-config --cflags qz) \
    || { echo "install test: $header does not compile alone"; exit 1; }
done
echo "install test: ok ($(cd "$tmp/prefix/include/qz" && find . -name '*.h' | wc -l) headers)"
