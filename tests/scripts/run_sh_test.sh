#!/usr/bin/env bash
# Tests run.sh from a folder of the caller's: tallix starts in that folder with
# the arguments unchanged (relative names and names with spaces reach it as
# typed), a build that is up to date prints nothing and does not configure
# again, and a failed build shows its errors and starts nothing.
# The build is played by a stand-in cmake first on PATH, so the test never
# builds in the tree under test while other tests run its programs.
#   run_sh_test.sh RUN_SH BUILD_DIR TALLIX
set -euo pipefail
run_sh=$1
export BUILD_DIR=$2
tallix=$3
project_dir="$(cd "$(dirname "$run_sh")" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/tallix-run-sh-XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The stand-in logs its arguments and answers as make does for a target that
# is up to date, or as a build that stops on a compiler error.
mkdir "$work/bin" "$work/caller"
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$CMAKE_LOG"
[ "$1" = --build ] || exit 0
if [ "${BUILD_BREAKS:-0}" = 1 ]; then
  echo "[ 50%] Building CXX object src/core/CMakeFiles/tallix_core.dir/display.cpp.o"
  echo "display.cpp:12:3: error: expected ';' before '}' token" >&2
  echo "gmake: *** [Makefile:239: tallix] Error 2" >&2
  exit 2
fi
echo "Consolidate compiler generated dependencies of target z80emu"
echo "[ 11%] Built target z80emu"
echo "[ 52%] Built target vkey"
echo "[100%] Built target tallix"
STUB
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH"
export CMAKE_LOG="$work/cmake.log"

cd "$work/caller"
head -c 16384 /dev/zero >"my rom.rom"

# 1. Standard output is tallix's alone, and nothing goes to standard error.
"$tallix" --version >expected.out
if "$run_sh" --version >got.out 2>got.err; then
  cmp -s expected.out got.out || fail "--version printed something else: $(cat got.out)"
  [ ! -s got.err ] || fail "an up-to-date build printed: $(cat got.err)"
else
  fail "--version failed: $(cat got.err)"
fi
grep -q -- "--build $BUILD_DIR .*--target tallix" "$CMAKE_LOG" || fail "run.sh did not build tallix: $(cat "$CMAKE_LOG")"
grep -q -- "-S " "$CMAKE_LOG" && fail "a configured build directory was configured again: $(cat "$CMAKE_LOG")"

# 2. Relative names are the caller's: a ROM image read and a screen written
#    here, both with a space in the name.
if "$run_sh" --headless --rom "my rom.rom" --frames 1 --screen-text "screen one.txt" >got.out 2>got.err; then
  [ "$(wc -l <"screen one.txt")" -eq 16 ] || fail "the screen was not written in the caller's folder"
  [ ! -e "$project_dir/screen one.txt" ] || fail "the screen was written into the project folder"
  [ ! -s got.err ] || fail "the headless run printed on standard error: $(cat got.err)"
else
  fail "a relative ROM path failed: $(cat got.err)"
fi

# 3. A failed build shows the compiler's errors and starts nothing.
if BUILD_BREAKS=1 "$run_sh" --version >got.out 2>got.err; then
  fail "run.sh succeeded although the build failed"
fi
[ ! -s got.out ] || fail "standard output was not empty after a failed build: $(cat got.out)"
grep -q "error: expected ';'" got.err || fail "the compiler's error was not shown: $(cat got.err)"
grep -q "Error 2" got.err || fail "make's error was not shown: $(cat got.err)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "run.sh: all checks passed"
