#!/usr/bin/env bash
# Builds and runs the benchmarks: installs what they need when missing, configures
# an optimised build with -DTALLIX_BENCH=ON in build-bench/ and runs it.
#   bench/run.sh [passes]
set -euo pipefail
root_dir="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$root_dir/build-bench}"

"$root_dir/scripts/install-packages.sh" pasmo cmake g++ pkg-config libgtest-dev libsdl2-dev libpng-dev libsndfile1-dev xvfb xdotool

cmake -S "$root_dir" -B "$BUILD_DIR" -DTALLIX_BENCH=ON -DTALLIX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target z80_bench machine_bench sound_bench basic_bench snapshot_bench \
      disk_bench dos_bench window_bench
"$BUILD_DIR/bench/z80_bench" "$@"
"$BUILD_DIR/bench/machine_bench"
"$BUILD_DIR/bench/sound_bench"
"$BUILD_DIR/bench/basic_bench"
"$BUILD_DIR/bench/snapshot_bench"
"$BUILD_DIR/bench/disk_bench"
"$BUILD_DIR/bench/dos_bench"
"$BUILD_DIR/bench/window_bench"
