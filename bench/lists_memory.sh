#!/usr/bin/env bash
# Peak resident memory of a process that shows the task list page with 10,000 tasks (offscreen):
# the first-rows benchmark alone, under /usr/bin/time. Goal: at most 120 MB.
# Usage: bench/lists_memory.sh [path/to/bench_ui_lists]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/dev/bench/bench_ui_lists}
[ -x "$bin" ] || { echo "no executable at $bin (build first)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai LC_ALL=C.UTF-8
out=$(mktemp)
/usr/bin/time -f %M -o "$out" "$bin" --benchmark_filter=BM_FirstRowsShown >/dev/null 2>&1
kb=$(tail -n 1 "$out")
rm -f "$out"
echo "peak resident: $((kb / 1024)) MB (${kb} KB)"
