#!/usr/bin/env bash
# FreeType for the browser build, compiled with emscripten from Debian's own
# source package (the version the desktop links, with Debian's patches applied),
# never downloaded from elsewhere. Needs deb-src entries and dpkg-dev
# (scripts/setup.sh web). Usage: scripts/web-freetype.sh <build-dir>
# Installs into <build-dir>/freetype (include/freetype2, lib/libfreetype.a);
# does nothing when that is already there. Its gzip module uses the zlib of
# scripts/web-capture-libs.sh (run first), so that one zlib is linked.
set -euo pipefail
out=$(realpath -m "${1:?usage: web-freetype.sh <build-dir>}")
prefix="$out/freetype"
zlib="$out/capture-libs"
[ -f "$zlib/lib/libz.a" ] || { echo "web-freetype.sh: no zlib in $zlib: run scripts/web-capture-libs.sh first" >&2; exit 1; }
[ -f "$prefix/lib/libfreetype.a" ] && [ -f "$prefix/with-zlib" ] && exit 0
rm -rf "$prefix"
src="$out/freetype-src"
rm -rf "$src" && mkdir -p "$src"
# Debian's emscripten runs its JavaScript tools on Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
(cd "$src" && apt-get source --download-only -qq freetype >/dev/null 2>&1 || {
  echo "web-freetype.sh: 'apt-get source freetype' failed: run scripts/setup.sh web (it adds deb-src entries)" >&2
  exit 1
})
dsc=$(ls "$src"/freetype_*.dsc | head -n 1)
version=$(sed -n 's/^Version: //p' "$dsc")
dpkg-source --no-check -x "$dsc" "$src/tree" >/dev/null
# No bzip2, PNG, HarfBuzz or Brotli: the fonts are plain TrueType files.
emcmake cmake -S "$src/tree" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$zlib/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib/include" \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
cmake --build "$src/build" -j "$(nproc)" >/dev/null
cmake --install "$src/build" >/dev/null
touch "$prefix/with-zlib"
rm -rf "$src"
echo "FreeType $version (Debian's source) for the web in $prefix"
