#!/usr/bin/env bash
# Runs the tests that drive several processes at once (ctest labels ui_sync, window and
# sync_harness) again and again on two cores with two ctest jobs, as a small CI machine runs
# them, and reports every run and test that failed: a test that waits on time instead of on
# state, or a limit too tight for a loaded machine, shows here long before it fails in CI.
#   scripts/soak-multiprocess.sh RUNS [ctest arguments...]     (e.g. 20, or 5 -R Convergence)
# Builds the development build's application and test binaries first (build/dev, or
# SOAK_BUILD_DIR). Each run is one ctest inside its own window session
# (scripts/with-window-session.sh), pinned to two cores with everything it starts (0 and 1, or
# SOAK_CORES, e.g. 2,3, so that soaks of two build trees can run side by side). The log of a
# failed run is kept and named; the exit status is 1 when any run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:?usage: scripts/soak-multiprocess.sh RUNS [ctest arguments...]}
shift
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset (util-linux) is missing" >&2; exit 2; }
build=${SOAK_BUILD_DIR:-$root/build/dev}
cores=${SOAK_CORES:-0,1}

"$root/scripts/install-node-deps.sh"
# Line tables only where this configures the tree (as CI does): full debug information would
# make the tree several times larger for nothing a soak needs.
"$root/scripts/build.sh" "$build" RelWithDebInfo -DTARNWICK_DEBUG_INFO=lines -- tarnwick tarnwick_normal_stage_tests
export TZ=Asia/Shanghai LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen

logs=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-soak.XXXXXX")
failedRuns=0
declare -A failures=()
for run in $(seq 1 "$runs"); do
  log=$logs/run-$run.log
  started=$(date +%s)
  if (cd "$build" && taskset -c "$cores" "$root/scripts/with-window-session.sh" \
      ctest --parallel 2 --output-on-failure -L '^(ui_sync|window|sync_harness)$' "$@") >"$log" 2>&1; then
    echo "run $run/$runs passed in $(($(date +%s) - started)) s"
    rm -f "$log"
    continue
  fi
  failedRuns=$((failedRuns + 1))
  echo "run $run/$runs FAILED in $(($(date +%s) - started)) s (log: $log)"
  # ctest's closing list: "  12 - Suite.Name (Failed)" or "(Timeout)".
  names=$(sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]\{1,\} - \(.*\)$/\1/p')
  if [ -z "$names" ]; then
    names="(no test named: see the log)"
  fi
  while IFS= read -r name; do
    echo "    $name"
    failures[$name]=$((${failures[$name]:-0} + 1))
  done <<<"$names"
done

echo
if [ "$failedRuns" -eq 0 ]; then
  echo "all $runs runs passed"
  rmdir "$logs" 2>/dev/null || true
  exit 0
fi
echo "$failedRuns of $runs runs failed; failures per test:"
for name in "${!failures[@]}"; do
  echo "  ${failures[$name]}x $name"
done
echo "logs of the failed runs: $logs"
exit 1
