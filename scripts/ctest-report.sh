#!/usr/bin/env bash
# Runs ctest in a build folder. When tests fail, they run again one at a time,
# and the telling lines of what they printed the first time (sanitizer
# reports, failed assertions, uncaught exceptions) follow, with the machine's
# limits: CI shows only the last lines of a run.
#
# Tests that fail among the others but pass alone do not fail the run; their
# report is kept in <build-dir>/Testing/failed-only-together.txt, which the
# test script prints again at the very end. Any test that fails alone too
# fails the run.
#   scripts/ctest-report.sh <build-dir> <jobs> <timeout-seconds>
set -uo pipefail
dir="$1" jobs="$2" timeout="$3"
report="$dir/Testing/failed-only-together.txt"
rm -f "$report"

ctest --test-dir "$dir" -j "$jobs" --timeout "$timeout"
status=$?
[ "$status" -eq 0 ] && exit 0

temporary="$dir/Testing/Temporary"
[ -f "$temporary/LastTestsFailed.log" ] && [ -f "$temporary/LastTest.log" ] || exit "$status"
cp "$temporary/LastTest.log" "$temporary/FirstRun.log"
# LastTestsFailed.log lines are "<number>:<name>".
mapfile -t names < <(cut -d: -f2- "$temporary/LastTestsFailed.log")
pattern="$(printf '%s\n' "${names[@]}" | sed 's/[][\.*^$()+?{}|]/\\&/g' | paste -sd'|')"

{
  echo "== ${#names[@]} failed in $dir; again, one at a time:"
  ctest --test-dir "$dir" -j 1 --timeout "$timeout" -R "^(${pattern})\$" > "$temporary/Again.log" 2>&1
  again=$?
  grep -E "Test +#" "$temporary/Again.log" | sed 's/ \.\.\.*/ /'
  echo "== what they printed the first time (telling lines, at most five tests)"
  for name in "${names[@]:0:5}"; do
    echo "-- $name"
    awk -v name="$name" '
      $0 ~ "^[0-9]+/[0-9]+ Testing: " && substr($0, index($0, "Testing: ") + 9) == name { inside = 1; next }
      inside && /^<end of output>/ { exit }
      inside { print }' "$temporary/FirstRun.log" |
      grep -E "ERROR|SUMMARY|Failure|what\(\)|terminate|cannot run|abort|panicked|Expected|Which is|runtime error|Sanitizer" |
      grep -v -e "^\[" -e "^Command:" | head -n 6 | cut -c1-300
  done
  echo "== machine: $(nproc) processors, $(awk '/MemAvailable/ {printf "%.1f GiB available", $2/1048576}' /proc/meminfo)," \
    "pids.max $(cat /sys/fs/cgroup/pids.max 2>/dev/null || echo '?'), ulimit -u $(ulimit -u)," \
    "$(df -h "$dir" | tail -n 1 | awk '{print $4 " disk free"}')"
  echo "$again" > "$temporary/again-status"
} | tee "$temporary/Summary.txt"

if [ "$(cat "$temporary/again-status")" -eq 0 ]; then
  { echo "== FAILED AMONG THE OTHERS, PASSED ALONE ($dir)"; cat "$temporary/Summary.txt"; } > "$report"
  exit 0
fi
exit "$status"
