#!/usr/bin/env bash
# Installs what is missing, builds Tallix and runs the whole test suite.
#   ./test.sh             normal build in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--sanitize" ]; then
  BUILD_DIR="$PWD/build-asan"
  CMAKE_ARGS="-DTALLIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"
fi
WITH_TEST_TOOLS=1
source scripts/setup.sh
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
