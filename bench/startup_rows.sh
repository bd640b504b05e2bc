#!/usr/bin/env bash
# Cold start of the whole application to the first painted frame that shows task rows, with
# 10,000 tasks (tags, sub-tasks, categories) in the profile, beside the start of a profile
# without tasks to its first painted frame, in interleaved pairs; then the raw query time of the
# same list (bench_ui_lists). Goal: rows ≤ empty + 1.5 × query + 50 ms.
# Usage: bench/startup_rows.sh [build-dir] [pairs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/dev}
pairs=${2:-11}
app=$build/tarnwick
seeder=$build/bench/bench_ui_lists
for x in "$app" "$seeder"; do [ -x "$x" ] || { echo "no executable at $x (build first)" >&2; exit 1; }; done
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

in_profile() {
  local profile=$1; shift
  HOME=$profile XDG_CONFIG_HOME=$profile/config XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache \
    XDG_RUNTIME_DIR=$profile/run "$@"
}
for kind in full empty; do
  mkdir -p "$work/$kind/run" && chmod 700 "$work/$kind/run"
  flag=--write-profile; [ "$kind" = empty ] && flag=--write-empty-profile
  in_profile "$work/$kind" "$seeder" "$flag" >/dev/null 2>&1
done

# One start of a copy of a profile (so every start is the first on its data); prints the ms from
# the start to the moment the application says the frame was painted (the process's ending, which
# waits for the database work still queued, is left out).
start_once() {
  local kind=$1 env=$2 marker=$3
  local p=$work/run-$kind
  rm -rf "$p" && cp -a "$work/$kind" "$p"
  sync
  local t0 t1
  t0=$(( $(date +%s%N) / 1000000 ))
  env "$env=1" bash -c "$(declare -f in_profile); in_profile '$p' '$app'" >"$work/out" 2>/dev/null
  t1=$(awk -v m="$marker" '$1 == m { print $2 }' "$work/out")
  [ -n "$t1" ] || { echo "$kind start: no $marker" >&2; exit 1; }
  echo $(( t1 - t0 ))
}

full=(); empty=()
for i in $(seq 1 "$pairs"); do
  full+=("$(start_once full TARNWICK_EXIT_AFTER_FIRST_ROWS first-rows)")
  empty+=("$(start_once empty TARNWICK_EXIT_AFTER_FIRST_PAINT first-paint)")
done
med() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
query=$("$seeder" --benchmark_filter=BM_QuerySameRows --benchmark_format=csv 2>/dev/null \
  | awk -F, '/BM_QuerySameRows/ { print $3 }')
echo "10,000 tasks to first rows (ms): ${full[*]}"
echo "empty profile to first paint (ms): ${empty[*]}"
fm=$(med "${full[@]}"); em=$(med "${empty[@]}")
awk -v f="$fm" -v e="$em" -v q="$query" 'BEGIN {
  printf "median rows %d ms, median empty %d ms, query %.1f ms; goal %.1f ms: %s\n",
    f, e, q, e + 1.5 * q + 50, (f <= e + 1.5 * q + 50) ? "met" : "missed" }'
