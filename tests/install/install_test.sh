#!/usr/bin/env bash
# Installs qz into a temporary prefix, builds the consumer project against it
# with CMake and with pkg-config, and runs both headless.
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
# Every installed header stands on its own: it compiles alone, so it includes
# nothing that stayed behind in the source tree.
for header in $(cd "$tmp/prefix/include/qz" && find . -name '*.h' | sed 's|^\./||'); do
  printf '#include "%s"\n' "$header" | c++ -std=c++20 -fsyntax-only -x c++ - $(pkg-config --cflags qz) \
    || { echo "install test: $header does not compile alone"; exit 1; }
done
echo "install test: ok ($(cd "$tmp/prefix/include/qz" && find . -name '*.h' | wc -l) headers)"
