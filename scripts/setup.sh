#!/usr/bin/env bash
# Sets up a Lantern build on Debian 12: installs the Debian packages the build
# needs when they are missing, then configures and builds.
#
#   scripts/setup.sh [release|sanitize]     (default: release)
#
# The build goes to build/<kind>. Safe to run again: it installs only what is
# missing and rebuilds only what changed.
set -euo pipefail

kind=${1:-release}
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake make g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev
  qt6-base-dev
  xvfb xauth
  imagemagick fonts-dejavu-core
  hyperfine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

case "$kind" in
  release)  flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANTERN_SANITIZE=ON) ;;
  *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac

build="$root/build/$kind"
cmake -S "$root" -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "Built Lantern in $build"
