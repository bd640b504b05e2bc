#!/usr/bin/env bash
# Runs the full lunar-conversion sweep (1888-02-12 … 2111-12-31) in C++ and in lunar-javascript
# on Node, one after the other, and prints both times and the speed-up.
# Usage: bench/calendar-compare/run.sh [build-dir]   (default build/dev; needs bench_calendar built
# and the calendar oracle package installed by scripts/install-node-deps.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/dev}
bench="$build/bench/bench_calendar"
modules="$root/tests/oracles/calendar/node_modules"
[ -x "$bench" ] || { echo "missing $bench: build the benchmarks first" >&2; exit 1; }
[ -d "$modules/lunar-javascript" ] || { echo "missing $modules: run scripts/install-node-deps.sh" >&2; exit 1; }

cpp_json=$("$bench" --benchmark_filter='BM_SolarToLunarSweep|BM_SolarTerms200Years' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)
node_json=$(NODE_PATH="$modules" node "$root/bench/calendar-compare/sweep.js" 5)

python3 - "$cpp_json" "$node_json" <<'PY'
import json, sys
cpp = json.loads(sys.argv[1])
node = json.loads(sys.argv[2])
def ms(name, agg):
    for b in cpp["benchmarks"]:
        if b["run_name"] == name and b.get("aggregate_name") == agg:
            return b["real_time"]  # milliseconds (the benchmark's unit)
    raise SystemExit("no result for " + name)
sweep = ms("BM_SolarToLunarSweep", "median")
terms = ms("BM_SolarTerms200Years", "median")
print(f"lunar sweep, {node['days']} days")
print(f"  C++ (median of 5):           {sweep:9.3f} ms  ({sweep * 1e6 / node['days']:.1f} ns/day)")
print(f"  lunar-javascript (best of 5): {node['bestMs']:9.3f} ms  (mean {node['meanMs']:.3f} ms)")
print(f"  speed-up:                    {node['bestMs'] / sweep:9.1f}x")
print(f"solar terms of 200 years, C++: {terms:9.3f} ms")
PY
