#!/usr/bin/env bash
# Sets up, builds and runs every test: the release suites, the fuzz targets
# for a bounded time (FUZZ_SECONDS each, default 30, as many at once as there
# are cores), then the same suites under AddressSanitizer +
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/prepare-assets.sh

JOBS="$(nproc)"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
export CTEST_OUTPUT_ON_FAILURE=1

# A clean clone has nothing cached: precompiled headers save most of the
# time spent parsing the same headers in every file (cmake/Pch.cmake).
echo "== release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORAN_BUILD_TESTS=ON -DVELMORAN_BUILD_BENCH=ON \
  -DVELMORAN_PCH=ON
cmake --build build/release -j "$JOBS"
ctest --test-dir build/release -j "$JOBS" --timeout 300

echo "== fuzz targets (${FUZZ_SECONDS}s each, $JOBS at a time)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORAN_FUZZ=ON
cmake --build build/fuzz -j "$JOBS"
bash scripts/fuzz.sh -t "$FUZZ_SECONDS" -j "$JOBS"

echo "== sanitizer build and tests"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORAN_SANITIZE=ON -DVELMORAN_BUILD_BENCH=OFF \
  -DVELMORAN_PCH=ON
cmake --build build/asan -j "$JOBS"
ctest --test-dir build/asan -j "$JOBS" --timeout 600

