#!/usr/bin/env bash
# Runs each test binary of a build once as a whole, every test in one process, next to ctest's
# one process per test: a fault that shows only when one test runs after another (state or a
# dangling pointer left behind) fails here. The binaries run side by side; a failing one's
# output is printed.
# Usage: scripts/test-whole-binaries.sh <tests-dir> <name-pattern>   (e.g. build/dev/tests 'test_ui_*')
set -euo pipefail
dir=${1:?tests directory}
pattern=${2:?binary name pattern}
mapfile -t binaries < <(find "$dir" -maxdepth 1 -type f -executable -name "$pattern" | sort)
[ "${#binaries[@]}" -gt 0 ] || { echo "test-whole-binaries.sh: no $pattern in $dir" >&2; exit 2; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
printf '%s\n' "${binaries[@]}" | xargs -P "$(nproc)" -I{} sh -c '
  log="$1/$(basename "$2").log"
  if timeout 900 "$2" --gtest_brief=1 >"$log" 2>&1; then
    echo "whole run passed: $(basename "$2")"
  else
    echo "whole run FAILED: $(basename "$2")"; cat "$log"; exit 1
  fi' sh "$logs" {}
