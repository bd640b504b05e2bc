#!/usr/bin/env bash
# Throughput of parseWithPositions against the peer parser's Simplified Chinese locale on the
# same corpus, in one run, and the main coverage differences. Installs the Node package from the
# lock file and builds the C++ benchmark when needed. Not part of CI.
# Usage: bench/timeparse-compare/run.sh [corpus file]   (default: corpus.txt beside this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
corpus=$(realpath "${1:-$here/corpus.txt}")
build=${TARNWICK_BUILD_DIR:-$root/build/dev}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export TZ=Asia/Shanghai LC_ALL=C.UTF-8

if [ ! -d "$here/node_modules/chrono-node" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
"$root/scripts/build.sh" "$build" RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_timeparse >/dev/null

echo "corpus: $corpus ($(wc -l <"$corpus") titles)"
TIMEPARSE_CORPUS="$corpus" TIMEPARSE_DUMP="$out/ours.tsv" "$build/bench/bench_timeparse" \
  --benchmark_filter=BM_ParseWithPositions --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/ours.json"
node "$here/bench.js" "$corpus" "$out/peer.tsv" >"$out/peer.json"

node - "$out/ours.json" "$out/peer.json" <<'JS'
const fs = require('fs');
const ours = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const peer = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));
const median = ours.benchmarks.find((b) => b.aggregate_name === 'median');
const oursRate = median.items_per_second;
console.log(`parseWithPositions (C++, median of 5): ${Math.round(oursRate).toLocaleString('en')} titles/s`);
console.log(`${peer.parser}: ${peer.titlesPerSecond.toLocaleString('en')} titles/s`);
console.log(`ratio: ${(oursRate / peer.titlesPerSecond).toFixed(1)}x`);
JS
node "$here/compare.js" "$corpus" "$out/ours.tsv" "$out/peer.tsv"
