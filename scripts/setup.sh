#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages qz needs, when they are missing.
# Usage: scripts/setup.sh [base|test|bench|fuzz|arm64|web]...   (default: base)
# Installs with apt-get when running as root or with password-less sudo;
# otherwise prints the exact apt-get line to run and fails.
set -euo pipefail

# MIDI in the browser: FluidSynth built for the web from npm (js-synthesizer,
# pinned, with its libfluidsynth), installed into the web build's own folder
# (never the tree).   scripts/setup.sh web-midi BUILD-WEB-DIR
if [ "${1:-}" = web-midi ]; then
  npm_dir="${2:?setup.sh web-midi BUILD-WEB-DIR}/npm"
  [ -f "$npm_dir/node_modules/js-synthesizer/package.json" ] && exit 0
  if ! command -v npm >/dev/null; then
    echo "no npm: the browser build will have no MIDI synthesizer (install npm for it)" >&2
    exit 0
  fi
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --no-save --loglevel=error js-synthesizer@1.13.0
  exit 0
fi

# Sound: FluidSynth with Debian's smallest General MIDI SoundFont (TimGM6mb,
# 6 MB, GPL-2) for MIDI, stb_vorbis (libstb-dev) for Ogg Vorbis.
base=(g++ make cmake pkg-config python3 libsdl2-dev libfreetype-dev libfontconfig1-dev libpng-dev libgif-dev
      fonts-dejavu-core fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation2
      libfluidsynth-dev libstb-dev timgm6mb-soundfont)
test=(googletest libgtest-dev libgmock-dev xvfb xdotool x11-utils x11-apps x11-xkb-utils imagemagick openbox wmctrl clang-format)
bench=(libbenchmark-dev)
fuzz=(clang libclang-rt-dev)
# The 64-bit ARM cross build and qemu to run its tests (make test-arm64): the
# cross compiler, and our libraries for arm64 beside the amd64 ones (multiarch).
arm64=(g++-aarch64-linux-gnu qemu-user pkg-config
       libsdl2-dev:arm64 libfreetype-dev:arm64 libfontconfig1-dev:arm64 libgtest-dev:arm64
       libpng-dev:arm64 libgif-dev:arm64 libfluidsynth-dev:arm64 libstb-dev:arm64)
# The browser build (make web): Debian's emscripten, dpkg-dev to unpack FreeType's
# source package, the fonts the page bundles; its tests (make test-web) drive
# Debian's Chromium through chromedriver from Python's standard library.
web=(emscripten dpkg-dev python3 libstb-dev fonts-dejavu-core fonts-ipafont-gothic fonts-ipafont-mincho
     fonts-liberation2 chromium chromium-driver)

want=()
[ $# -eq 0 ] && set -- base
for group in "$@"; do
  case "$group" in
    base) want+=("${base[@]}") ;;
    test) want+=("${base[@]}" "${test[@]}") ;;
    bench) want+=("${base[@]}" "${bench[@]}") ;;
    fuzz) want+=("${base[@]}" "${fuzz[@]}") ;;
    arm64) want+=("${base[@]}" "${arm64[@]}") ;;
    web) want+=("${base[@]}" "${web[@]}") ;;
    *) echo "setup.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

# The browser build compiles FreeType from Debian's source package: apt needs
# deb-src entries for the suites it installs from (written once, beside the
# system's own sources; a deb822 file is copied with Types: deb-src).
need_src=0
for group in "$@"; do [ "$group" = web ] && need_src=1; done
src_list=/etc/apt/sources.list.d/qz-deb-src.sources
has_src() { grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; }
if [ $need_src -eq 1 ] && ! has_src; then
  if [ "$(id -u)" -ne 0 ] && ! { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }; then
    echo "qz's web build needs deb-src entries: add 'deb-src' to the Types of /etc/apt/sources.list.d/debian.sources" >&2
    exit 1
  fi
  sudo_src=(); [ "$(id -u)" -eq 0 ] || sudo_src=(sudo)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo_src[@]}" tee "$src_list" >/dev/null
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_src[@]}" tee /etc/apt/sources.list.d/qz-deb-src.list >/dev/null
  fi
  "${sudo_src[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

missing=()
for p in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in *"install ok installed"*) ;; *) missing+=("$p") ;; esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Unique, in order.
readarray -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
line="apt-get install -y --no-install-recommends --no-remove ${missing[*]}"
# Packages of another architecture (name:arch) need it added before the update.
arches=()
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\(.*\)/\1/p' | sort -u); do
  dpkg --print-foreign-architectures | grep -qx "$arch" || arches+=("$arch")
done
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "qz needs these packages: ${missing[*]}" >&2
  add=""
  for arch in "${arches[@]}"; do add+="sudo dpkg --add-architecture $arch && "; done
  echo "Run:  ${add}sudo apt-get update && sudo $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Wait for another apt run to finish instead of failing on its lock.
apt=(apt-get -o DPkg::Lock::Timeout=600)
for arch in "${arches[@]}"; do "${sudo[@]}" dpkg --add-architecture "$arch"; done
"${sudo[@]}" "${apt[@]}" update -qq
# --no-remove: never make room by removing what is installed. A library of
# another architecture must have the version of its native twin, which apt
# upgrades to match; where it cannot, it fails here instead of removing it.
"${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends --no-remove "${missing[@]}" >/dev/null
