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

: >"$out/pairs"
for ((i = 1; i <= pairs; ++i)); do
  if ((i % 2)); then
    a=$(ours); b=$(peer)
  else
    b=$(peer); a=$(ours)
  fi
  echo "$a $b" >>"$out/pairs"
  printf 'pair %d: parseWithPositions %s titles/s, peer %s titles/s, ratio %s\n' "$i" "$a" "$b" \
    "$(node -e "console.log((${a} / ${b}).toFixed(2))")"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

node - "$out/pairs" "$(node -e "console.log(require('$here/node_modules/chrono-node/package.json').version)")" <<'JS'
const fs = require('fs');
const rows = fs.readFileSync(process.argv[2], 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number));
const ratios = rows.map(([a, b]) => a / b).sort((x, y) => x - y);
const median = (v) => (v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2);
console.log(`against chrono-node ${process.argv[3]} zh.hans: median ratio ${median(ratios).toFixed(2)}x, ` +
  `lowest ${ratios[0].toFixed(2)}x, highest ${ratios[ratios.length - 1].toFixed(2)}x (${ratios.length} pairs)`);
JS

TIMEPARSE_CORPUS="$corpus" TIMEPARSE_DUMP="$out/ours.tsv" "$bench" --benchmark_filter='^$' >/dev/null 2>&1
node "$here/bench.js" "$corpus" --dump "$out/peer.tsv"
node "$here/compare.js" "$corpus" "$out/ours.tsv" "$out/peer.tsv"
