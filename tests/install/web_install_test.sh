#!/usr/bin/env bash
# The browser build as a user gets it: installs the web build tree into a
# temporary prefix, builds the README's "your first program" (its source block
# and its CMakeLists.txt block) with emscripten's CMake wrapper against that
# prefix, and puts the page it makes in <build-web>/first-program, where
# tests/web/web_test.py drives it.
# Usage: web_install_test.sh <source-dir> <build-web-dir>
set -euo pipefail
src=$(realpath "$1") web=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$web" --prefix "$tmp/prefix" >/dev/null
# The first code block after each marker in README.md.
block() {  # marker file
  awk -v marker="$1" 'index($0, marker) { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$src/README.md" >"$2"
  [ -s "$2" ] || { echo "web install test: no block after '$1' in README.md"; exit 1; }
}
mkdir "$tmp/first"
block "<!-- first-program:" "$tmp/first/first_program.cpp"
block "<!-- first-program-cmake -->" "$tmp/first/CMakeLists.txt"
cp "$src/examples/showcase/assets/palette.bmp" "$src/examples/showcase/assets/tiles.bmp" "$tmp/first/"
(cd "$tmp/first" && emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$tmp/prefix" \
  >/dev/null && cmake --build build-web -j "${JOBS:-1}" >/dev/null)
for file in index.html index.js index.wasm files/palette.bmp files/tiles.bmp; do
  [ -f "$tmp/first/build-web/first-program/$file" ] || { echo "web install test: the page has no $file"; exit 1; }
done
rm -rf "$web/first-program"
cp -r "$tmp/first/build-web/first-program" "$web/first-program"
echo "web install test: ok (the first program's page in $web/first-program)"
