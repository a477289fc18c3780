#!/usr/bin/env bash
# Installs what Tallix needs to build (Debian/Ubuntu packages), then configures
# and builds it. Sourced by run.sh and test.sh; BUILD_DIR and CMAKE_ARGS may be
# set by the caller.
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$root_dir/build}"
CMAKE_ARGS="${CMAKE_ARGS:-}"

packages=(cmake g++ make pkg-config libsdl2-dev libgtest-dev libgmock-dev libpng-dev pasmo
          xvfb xdotool xclip
          clang libclang-rt-dev) # clang and libFuzzer for fuzz/run.sh

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# shellcheck disable=SC2086
cmake -S "$root_dir" -B "$BUILD_DIR" $CMAKE_ARGS >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
