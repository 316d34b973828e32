#!/usr/bin/env bash
# Sets up, builds and runs every test: the release suites, the fuzz targets
# for a bounded time (FUZZ_SECONDS each, default 60), then the same suites
# under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/prepare-assets.sh

JOBS="$(nproc)"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
export CTEST_OUTPUT_ON_FAILURE=1

echo "== release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORAN_BUILD_TESTS=ON -DVELMORAN_BUILD_BENCH=ON
cmake --build build/release -j "$JOBS"
ctest --test-dir build/release -j "$JOBS" --timeout 300

echo "== fuzz targets (${FUZZ_SECONDS}s each)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORAN_FUZZ=ON
cmake --build build/fuzz -j "$JOBS"
shopt -s nullglob
fuzz_failed=0
fuzz_passed=0
for bin in build/fuzz/tests/fuzz/fuzz_*; do
  name="${bin##*/fuzz_}"
  work="build/fuzz/corpus-$name"
  mkdir -p "$work"
  cp -n tests/fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  if "$bin" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 "$work" > "build/fuzz/$name.log" 2>&1; then
    runs="$(grep -m1 'stat::number_of_executed_units' "build/fuzz/$name.log" | awk '{print $2}')"
    echo "fuzz_$name: ${runs:-?} runs, no failure"
    fuzz_passed=$((fuzz_passed + 1))
  else
    tail -n 40 "build/fuzz/$name.log"
    echo "fuzz_$name: FAILED"
    fuzz_failed=$((fuzz_failed + 1))
  fi
done
echo "fuzz targets: $fuzz_passed clean, $fuzz_failed with findings"
[ "$fuzz_failed" -eq 0 ]

echo "== sanitizer build and tests"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORAN_SANITIZE=ON -DVELMORAN_BUILD_BENCH=OFF
cmake --build build/asan -j "$JOBS"
ctest --test-dir build/asan -j "$JOBS" --timeout 600

