#!/usr/bin/env bash
# Runs the libFuzzer targets of the fuzz build (build/fuzz), each for a bounded
# time, several at once. Each target works on its own corpus, seeded from
# tests/fuzz/corpus/<name>/ and kept between runs, with the dictionary
# tests/fuzz/<name>.dict when there is one. An input that fails is saved under
# <work>/findings/; the script then shows the end of that target's log and
# exits non-zero.
#
# Usage: scripts/fuzz.sh [-t SECONDS] [-j JOBS] [-w WORK] [-m MAX_LEN] [TARGET...]
#   -t  time per target (default 30)    -j  targets at once (default: cores)
#   -w  working folder (default build/fuzz/run)
#   -m  longest input to try (default: libFuzzer's choice from the corpus)
#   TARGET  names such as settings_file (default: every built target)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
jobs="$(nproc)"
work=build/fuzz/run
max_len=
while getopts "t:j:w:m:" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    w) work="$OPTARG" ;;
    m) max_len="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

bins=build/fuzz/tests/fuzz
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for bin in "$bins"/fuzz_*; do
    [ -x "$bin" ] && targets+=("${bin##*/fuzz_}")
  done
fi
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets in $bins: build them first (see scripts/test.sh)" >&2
  exit 2
fi
mkdir -p "$work/findings"

run_one() {
  local name="$1" corpus="$work/corpus-$1"
  local args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
              -artifact_prefix="$work/findings/$name-")
  [ -n "$max_len" ] && args+=(-max_len="$max_len")
  [ -f "tests/fuzz/$name.dict" ] && args+=(-dict="tests/fuzz/$name.dict")
  mkdir -p "$corpus"
  cp -n "tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  local status=0
  "$bins/fuzz_$name" "${args[@]}" "$corpus" > "$work/$name.log" 2>&1 || status=$?
  echo "$status" > "$work/$name.status"
}
export -f run_one
export seconds work max_len bins

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}

clean=0
failed=0
for name in "${targets[@]}"; do
  runs="$(awk '/stat::number_of_executed_units/ {print $2; exit}' "$work/$name.log")"
  if [ "$(cat "$work/$name.status")" = 0 ]; then
    echo "fuzz_$name: ${runs:-?} runs in ${seconds}s, no failure"
    clean=$((clean + 1))
  else
    tail -n 40 "$work/$name.log"
    echo "fuzz_$name: FAILED after ${runs:-?} runs; input saved in $work/findings/"
    failed=$((failed + 1))
  fi
done
echo "fuzz targets: $clean clean, $failed with findings"
[ "$failed" -eq 0 ]
