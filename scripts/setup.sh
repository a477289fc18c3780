#!/usr/bin/env bash
# Installs what Tallix needs to build (Debian/Ubuntu packages), then configures
# and builds it. Sourced by run.sh and test.sh. The caller may set:
#   BUILD_DIR      build directory (default build/)
#   CMAKE_ARGS     extra configure arguments
#   BUILD_TARGETS  targets to build (default: everything)
#   WITH_TEST_TOOLS=1  also install what the window tests drive (an X server,
#                  xdotool, xclip, xprop)
#   QUIET_BUILD=1  configure only a build directory that has not been
#                  configured yet (the build re-runs the configuration itself
#                  when a CMakeLists.txt changes), and leave out the lines that
#                  only say a target is up to date: an up-to-date build prints
#                  nothing, while compiler progress, warnings and errors show
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$root_dir/build}"
CMAKE_ARGS="${CMAKE_ARGS:-}"
BUILD_TARGETS="${BUILD_TARGETS:-}"

packages=(cmake g++ make pkg-config libsdl2-dev libgtest-dev libgmock-dev libpng-dev libsndfile1-dev pasmo)
if [ "${WITH_TEST_TOOLS:-0}" = 1 ]; then
  packages+=(xvfb xdotool xclip x11-utils)
fi
"$root_dir/scripts/install-packages.sh" "${packages[@]}"

configured() {
  [ -f "$BUILD_DIR/CMakeCache.txt" ] && { [ -f "$BUILD_DIR/Makefile" ] || [ -f "$BUILD_DIR/build.ninja" ]; }
}
if [ "${QUIET_BUILD:-0}" != 1 ] || [ -n "$CMAKE_ARGS" ] || ! configured; then
  # shellcheck disable=SC2086
  cmake -S "$root_dir" -B "$BUILD_DIR" $CMAKE_ARGS >/dev/null
fi

build_args=(--build "$BUILD_DIR" -j"$(nproc)")
if [ -n "$BUILD_TARGETS" ]; then
  # shellcheck disable=SC2206
  build_args+=(--target $BUILD_TARGETS)
fi
if [ "${QUIET_BUILD:-0}" = 1 ]; then
  # Errors come through the filter too; the pipeline fails with the build.
  cmake "${build_args[@]}" 2>&1 | sed -u -E \
    -e '/^\[ *[0-9]+%\] Built target /d' \
    -e '/^Consolidate compiler generated dependencies of target /d' \
    -e '/^g?make(\[[0-9]+\])?: (Entering|Leaving) directory /d' \
    -e '/^ninja: no work to do\.$/d'
else
  cmake "${build_args[@]}"
fi
