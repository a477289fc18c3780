#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time from its seed
# corpus in tests/fuzz-corpus/<target>/. A crash (or a failed check, or a
# sanitizer report) fails the script; the input that caused it is copied into
# the target's corpus as crash-<hash>, where the replay tests retry it on every
# test run once it is committed.
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_BUILD_DIR build directory (default build-fuzz/)
#   FUZZ_TARGETS   targets to run (default all)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
targets=(${FUZZ_TARGETS:-vz_parse drop_tape wav z80emulate disasm rom_loader paste_typing snapshot dsk settings picker_names})
"$root/scripts/install-packages.sh" clang libclang-rt-dev cmake pkg-config libsndfile1-dev
clangxx="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$clangxx" ]; then
  echo "fuzz: clang++ is not installed" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLIX_FUZZ=ON -DTALLIX_SANITIZE=ON -DTALLIX_TESTS=OFF -DTALLIX_FRONTEND=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# The leaks the system's libraries are known for (the recording target meets
# libvorbis's), and only those.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/frontend/lsan_suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
summary=()
for t in "${targets[@]}"; do
  seeds="$root/tests/fuzz-corpus/$t"
  work="$build/corpus/$t"      # what the fuzzer finds; not kept in the sources
  crashes="$build/crashes/$t"
  log="$build/fuzz-$t.log"
  mkdir -p "$work" "$crashes"
  echo "== fuzz $t for ${seconds}s"
  rc=0
  # The ROM target needs room for a whole 16 KB image and a byte more.
  max_len=4096
  [ "$t" = rom_loader ] && max_len=16400
  # Snapshots hold 43 KB of memory before any tape.
  [ "$t" = snapshot ] && max_len=131072
  # A recording in a compressed format takes a few kilobytes.
  [ "$t" = wav ] && max_len=8192
  # A disk image of 40 whole tracks, and the byte that says it is one.
  [ "$t" = dsk ] && max_len=99201
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$seeds" >"$log" 2>&1 || rc=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)"
  summary+=("$t: ${runs:-?} executions")
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$log" >&2
    for f in "$crashes"/*; do
      [ -e "$f" ] || continue
      name="crash-$(sha1sum "$f" | cut -c1-16)"
      cp "$f" "$seeds/$name"
      echo "fuzz: $t: crash input kept as tests/fuzz-corpus/$t/$name" >&2
    done
    failed+=("$t")
  fi
done
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzz: targets that crashed: ${failed[*]}" >&2
fi
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
