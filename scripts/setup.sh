#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages qz needs, when they are missing.
# Usage: scripts/setup.sh [base|test|bench|fuzz|arm64]...   (default: base)
# Installs with apt-get when running as root or with password-less sudo;
# otherwise prints the exact apt-get line to run and fails.
set -euo pipefail

base=(g++ make cmake pkg-config libsdl2-dev libfreetype-dev libfontconfig1-dev libpng-dev libgif-dev
      fonts-dejavu-core fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation2)
test=(googletest libgtest-dev libgmock-dev xvfb xdotool x11-utils x11-apps imagemagick openbox wmctrl clang-format)
bench=(libbenchmark-dev)
fuzz=(clang libclang-rt-dev)
# The 64-bit ARM cross build and qemu to run its tests (make test-arm64): the
# cross compiler, and our libraries for arm64 beside the amd64 ones (multiarch).
arm64=(g++-aarch64-linux-gnu qemu-user pkg-config
       libsdl2-dev:arm64 libfreetype-dev:arm64 libfontconfig1-dev:arm64 libgtest-dev:arm64)

want=()
[ $# -eq 0 ] && set -- base
for group in "$@"; do
  case "$group" in
    base) want+=("${base[@]}") ;;
    test) want+=("${base[@]}" "${test[@]}") ;;
    bench) want+=("${base[@]}" "${bench[@]}") ;;
    fuzz) want+=("${base[@]}" "${fuzz[@]}") ;;
    arm64) want+=("${base[@]}" "${arm64[@]}") ;;
    *) echo "setup.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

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
