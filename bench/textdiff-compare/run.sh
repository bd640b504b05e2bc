#!/usr/bin/env bash
# Throughput of our text difference against the reference diff library under Node on the same
# pairs (the oracle corpus): difference without a time limit, then the semantic clean-up. The two
# are timed in interleaved pairs (the order alternating from pair to pair), so a change in the
# machine's load touches both sides of a pair alike; the figure is the median of the pairs'
# ratios, with the lowest and highest beside it. Installs the Node package from the oracle's lock
# file and builds only the C++ benchmark (with at most TARNWICK_JOBS compile jobs, default 2)
# when needed. Not part of CI.
# Usage: bench/textdiff-compare/run.sh [corpus.jsonl]
# Environment: TEXTDIFF_PAIRS (default 7), TEXTDIFF_SECONDS per side and pair (default 2),
#              TARNWICK_BUILD_DIR (default build/dev).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
oracle="$root/tests/oracles/textdiff"
corpus=$(realpath "${1:-$oracle/textdiff-fixture.jsonl}")
build=${TARNWICK_BUILD_DIR:-$root/build/dev}
pairs=${TEXTDIFF_PAIRS:-7}
seconds=${TEXTDIFF_SECONDS:-2}

if [ ! -d "$oracle/node_modules/diff-match-patch" ]; then
  (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error)
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_textdiff --parallel "${TARNWICK_JOBS:-2}" >/dev/null
bench="$build/bench/bench_textdiff"

echo "corpus: $corpus ($(wc -l <"$corpus") pairs); $pairs pairs of ${seconds} s a side"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

ours() {
  TEXTDIFF_CORPUS="$corpus" "$bench" --benchmark_min_time="$seconds" --benchmark_format=json 2>/dev/null |
    node -e 'const r = JSON.parse(require("fs").readFileSync(0, "utf8"));
             process.stdout.write(String(Math.round(r.benchmarks[0].items_per_second)));'
}
peer() {
  node "$here/bench.js" "$corpus" --seconds "$seconds" |
    node -e 'process.stdout.write(String(JSON.parse(require("fs").readFileSync(0, "utf8")).pairsPerSecond));'
}

source "$here/../paired-ratio.sh"
paired_ratio "$pairs" ours library pairs/s \
  "diff-match-patch $(node -e "console.log(require('$oracle/node_modules/diff-match-patch/package.json').version)") under Node $(node --version)"
