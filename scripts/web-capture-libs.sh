#!/usr/bin/env bash
# zlib, libpng and giflib for the browser build (the capture's encoders),
# compiled with emscripten from Debian's own source packages (the versions the
# desktop links, with Debian's patches applied), never downloaded from
# elsewhere. Needs deb-src entries and dpkg-dev (scripts/setup.sh web).
# Usage: scripts/web-capture-libs.sh <build-dir>
# Installs into <build-dir>/capture-libs (include/, lib/libz.a, libpng16.a,
# libgif.a); does nothing when that is already there.
set -euo pipefail
out=$(realpath -m "${1:?usage: web-capture-libs.sh <build-dir>}")
prefix="$out/capture-libs"
[ -f "$prefix/lib/libgif.a" ] && exit 0
src="$out/capture-libs-src"
rm -rf "$src" && mkdir -p "$src" "$prefix/include" "$prefix/lib"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Unpacks a source package into $src/<package>: the version apt prefers, or
# when a mirror no longer has its files, the newest one it still has.
unpack() {
  local package=$1 got=""
  mkdir -p "$src/dl-$package"
  if (cd "$src/dl-$package" && apt-get source --download-only -qq "$package" >/dev/null 2>&1); then
    got=1
  else
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -V -r -u); do
      rm -f "$src/dl-$package"/*
      if (cd "$src/dl-$package" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1); then
        got=1
        break
      fi
    done
  fi
  [ -n "$got" ] || {
    echo "web-capture-libs.sh: 'apt-get source $package' failed: run scripts/setup.sh web (it adds deb-src entries)" >&2
    exit 1
  }
  local dsc
  dsc=$(ls "$src/dl-$package"/*.dsc | head -n 1)
  dpkg-source --no-check -x "$dsc" "$src/$package" >/dev/null
  echo "$package $(sed -n 's/^Version: //p' "$dsc")"
}

# Compiles the C files given (relative to the tree) into lib/<name>.a.
library() {
  local tree=$1 name=$2; shift 2
  local objects=()
  for file in "$@"; do
    emcc -O2 -c "$tree/$file" -o "$src/$name-$(basename "$file" .c).o" -I"$tree" -I"$prefix/include"
    objects+=("$src/$name-$(basename "$file" .c).o")
  done
  emar rcs "$prefix/lib/$name.a" "${objects[@]}"
}

versions=()
versions+=("$(unpack zlib)")
library "$src/zlib" libz adler32.c compress.c crc32.c deflate.c \
  infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c  # no gz*: no files through zlib
cp "$src/zlib/zlib.h" "$src/zlib/zconf.h" "$prefix/include/"

versions+=("$(unpack libpng1.6)")
cp "$src/libpng1.6/scripts/pnglibconf.h.prebuilt" "$src/libpng1.6/pnglibconf.h"
library "$src/libpng1.6" libpng16 png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
  pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
cp "$src/libpng1.6/png.h" "$src/libpng1.6/pngconf.h" "$src/libpng1.6/pnglibconf.h" "$prefix/include/"

versions+=("$(unpack giflib)")
library "$src/giflib" libgif dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_hash.c openbsd-reallocarray.c
cp "$src/giflib/gif_lib.h" "$prefix/include/"

rm -rf "$src"
echo "For the web in $prefix, from Debian's sources: $(IFS=,; echo "${versions[*]}" | sed 's/,/, /g')"
