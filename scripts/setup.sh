#!/usr/bin/env bash
# Installs what Tallix needs to build (Debian/Ubuntu packages), then configures
# and builds it. Sourced by run.sh and test.sh. The caller may set:
#   BUILD_DIR      build directory (default build/)
#   CMAKE_ARGS     extra configure arguments
#   BUILD_TARGETS  targets to build (default: everything)
#   WITH_TEST_TOOLS=1  also install what the window tests drive (an X server,
#                  xdotool, xclip)
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$root_dir/build}"
CMAKE_ARGS="${CMAKE_ARGS:-}"
BUILD_TARGETS="${BUILD_TARGETS:-}"

packages=(cmake g++ make pkg-config libsdl2-dev libgtest-dev libgmock-dev libpng-dev pasmo)
if [ "${WITH_TEST_TOOLS:-0}" = 1 ]; then
  packages+=(xvfb xdotool xclip)
fi
"$root_dir/scripts/install-packages.sh" "${packages[@]}"

# shellcheck disable=SC2086
cmake -S "$root_dir" -B "$BUILD_DIR" $CMAKE_ARGS >/dev/null
if [ -n "$BUILD_TARGETS" ]; then
  # shellcheck disable=SC2086
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target $BUILD_TARGETS
else
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
