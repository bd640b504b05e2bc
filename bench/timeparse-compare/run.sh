#!/usr/bin/env bash
# Throughput of parseWithPositions against the peer parser's Simplified Chinese locale on the
# same corpus, and the main coverage differences. The two are timed in interleaved pairs (the
# order alternating from pair to pair), so a change in the machine's load touches both sides of a
# pair alike; the figure is the median of the pairs' ratios, with the lowest beside it.
# Installs the Node package from the lock file and builds only the C++ benchmark (with at most
# TARNWICK_JOBS compile jobs, default 2) when needed. Not part of CI.
# Usage: bench/timeparse-compare/run.sh [corpus file]   (default: corpus.txt beside this script)
# Environment: TIMEPARSE_PAIRS (default 5), TIMEPARSE_SECONDS per side and pair (default 2),
#              TARNWICK_BUILD_DIR (default build/dev).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
corpus=$(realpath "${1:-$here/corpus.txt}")
build=${TARNWICK_BUILD_DIR:-$root/build/dev}
pairs=${TIMEPARSE_PAIRS:-5}
seconds=${TIMEPARSE_SECONDS:-2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export TZ=Asia/Shanghai LC_ALL=C.UTF-8

if [ ! -d "$here/node_modules/chrono-node" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_timeparse --parallel "${TARNWICK_JOBS:-2}" >/dev/null
bench="$build/bench/bench_timeparse"

echo "corpus: $corpus ($(wc -l <"$corpus") titles); TZ=$TZ; $pairs pairs of ${seconds} s a side"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

ours() {
  TIMEPARSE_CORPUS="$corpus" "$bench" --benchmark_filter='^BM_ParseWithPositions/' \
    --benchmark_min_time="$seconds" --benchmark_format=json 2>/dev/null |
    node -e 'const r = JSON.parse(require("fs").readFileSync(0, "utf8"));
             process.stdout.write(String(Math.round(r.benchmarks[0].items_per_second)));'
}
peer() {
  node "$here/bench.js" "$corpus" --seconds "$seconds" |
    node -e 'process.stdout.write(String(JSON.parse(require("fs").readFileSync(0, "utf8")).titlesPerSecond));'
}

source "$here/../paired-ratio.sh"
paired_ratio "$pairs" parseWithPositions peer titles/s \
  "chrono-node $(node -e "console.log(require('$here/node_modules/chrono-node/package.json').version)") zh.hans"

TIMEPARSE_CORPUS="$corpus" TIMEPARSE_DUMP="$out/ours.tsv" "$bench" --benchmark_filter='^$' >/dev/null 2>&1
node "$here/bench.js" "$corpus" --dump "$out/peer.tsv"
node "$here/compare.js" "$corpus" "$out/ours.tsv" "$out/peer.tsv"
