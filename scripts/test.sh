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
# Both test runs have an offscreen window and renderer (SDL's offscreen
# driver on Mesa): a drawing test that finds none fails here rather than
# skipping (tests/engine/support/drawing.hpp), so a broken driver set-up
# cannot pass them unseen.
export VELMORAN_REQUIRE_DRAWING=1

# -pipe: the compiler hands its assembly straight to the assembler; a large
# test file's assembly runs to hundreds of megabytes of temporary files, and
# a CI machine's /tmp ran out.
PIPE=(-DCMAKE_C_FLAGS=-pipe -DCMAKE_CXX_FLAGS=-pipe)

# A clean clone has nothing cached: precompiled headers save most of the
# time spent parsing the same headers in every file (cmake/Pch.cmake).
echo "== machine: $JOBS processors, $(awk '/MemAvailable/ {printf "%.1f GiB", $2/1048576}' /proc/meminfo) memory available, $(df -h . | awk 'NR == 2 {print $4}') disk free"
echo "== release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORAN_BUILD_TESTS=ON -DVELMORAN_BUILD_BENCH=ON \
  -DVELMORAN_PCH=ON "${PIPE[@]}"
cmake --build build/release -j "$JOBS"
bash scripts/ctest-report.sh build/release "$JOBS" 300

echo "== fuzz targets (${FUZZ_SECONDS}s each, $JOBS at a time)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORAN_FUZZ=ON
cmake --build build/fuzz -j "$JOBS"
bash scripts/fuzz.sh -t "$FUZZ_SECONDS" -j "$JOBS"

# The sanitizer build runs to gigabytes. The fuzz build and the release
# objects are not needed past this point (the release programs stay), so
# their space goes back first.
rm -rf build/fuzz
find build/release -name '*.o' -delete

echo "== sanitizer build and tests"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Kept small on disk: an unoptimised build with full debug info ran to several
# gigabytes, more than a CI machine had free. -O1 with line tables only and
# compressed debug sections; executables not position-independent, because
# every test executable carries the sanitizers' check data for the whole game
# and as PIE each entry also needs a load-time relocation (a third of the
# file). Sanitizer reports still name file and line.
ASAN_DEBUG_FLAGS="-O1 -g1 -gz"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORAN_SANITIZE=ON -DVELMORAN_BUILD_BENCH=OFF \
  -DVELMORAN_PCH=ON "${PIPE[@]}" -DCMAKE_C_FLAGS_DEBUG="$ASAN_DEBUG_FLAGS" -DCMAKE_CXX_FLAGS_DEBUG="$ASAN_DEBUG_FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-no-pie -Wl,--compress-debug-sections=zlib"
cmake --build build/asan -j "$JOBS"
# A sanitized test process that draws and plays against the local world holds
# up to a gigabyte: no more at once than the memory holds.
MEM_GIB="$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo)"
ASAN_JOBS=$(( MEM_GIB < JOBS ? MEM_GIB : JOBS ))
ASAN_JOBS=$(( ASAN_JOBS < 1 ? 1 : ASAN_JOBS ))
bash scripts/ctest-report.sh build/asan "$ASAN_JOBS" 600


# Tests that failed among the others but passed when run alone did not fail
# the run; they are named again here, last, where a reader of the log's end
# sees them.
for report in build/release/Testing/failed-only-together.txt build/asan/Testing/failed-only-together.txt; do
  if [ -f "$report" ]; then cat "$report"; fi
done
