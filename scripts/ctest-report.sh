#!/usr/bin/env bash
# Runs ctest in a build folder and, when tests fail, ends the log with what a
# reader of only its last lines needs: whether each failed test fails again
# when run alone, the telling lines of its output, and the machine's limits.
#   scripts/ctest-report.sh <build-dir> <jobs> <timeout-seconds>
set -uo pipefail
dir="$1" jobs="$2" timeout="$3"

ctest --test-dir "$dir" -j "$jobs" --timeout "$timeout"
status=$?
[ "$status" -eq 0 ] && exit 0

failed="$dir/Testing/Temporary/LastTestsFailed.log"
log="$dir/Testing/Temporary/LastTest.log"
[ -f "$failed" ] && [ -f "$log" ] || exit "$status"
cp "$log" "$dir/Testing/Temporary/FirstRun.log"
# LastTestsFailed.log lines are "<number>:<name>".
mapfile -t names < <(cut -d: -f2- "$failed")
pattern="$(printf '%s\n' "${names[@]}" | sed 's/[][\.*^$()+?{}|]/\\&/g' | paste -sd'|')"

echo
echo "== ${#names[@]} failed in $dir; again, one at a time:"
ctest --test-dir "$dir" -j 1 --timeout "$timeout" -R "^(${pattern})\$" 2>&1 | grep -E "Test +#" | sed 's/ \.\.\.*/ /'
echo "== what they printed on the first run (telling lines, at most five tests)"
for name in "${names[@]:0:5}"; do
  echo "-- $name"
  awk -v name="$name" '
    $0 ~ "^[0-9]+/[0-9]+ Testing: " && substr($0, index($0, "Testing: ") + 9) == name { inside = 1; next }
    inside && /^<end of output>/ { exit }
    inside { print }' "$dir/Testing/Temporary/FirstRun.log" |
    grep -E "ERROR|SUMMARY|Failure|what\(\)|terminate|cannot run|abort|panicked|Expected|Which is|runtime error|Sanitizer" |
    grep -v -e "^\[" -e "^Command:" | head -n 6 | cut -c1-300
done
echo "== machine: $(nproc) processors, $(awk '/MemAvailable/ {printf "%.1f GiB available", $2/1048576}' /proc/meminfo)," \
  "pids.max $(cat /sys/fs/cgroup/pids.max 2>/dev/null || echo '?'), ulimit -u $(ulimit -u)," \
  "$(df -h "$dir" | tail -n 1 | awk '{print $4 " disk free"}')"
exit "$status"
