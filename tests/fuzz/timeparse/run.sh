#!/usr/bin/env bash
# Builds the recogniser's libFuzzer target with clang and runs it for a while (default 60 s).
# Seeds: the titles of the benchmark corpus. Not part of CI.
# Usage: tests/fuzz/timeparse/run.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build/fuzz-timeparse
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is needed for the fuzz target (Debian package clang)" >&2
  exit 1
fi
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" >/dev/null

# Seed files: a moment (4 bytes) followed by one corpus title in UTF-16.
seeds=$build/seeds
if [ ! -d "$seeds" ]; then
  mkdir -p "$seeds"
  python3 - "$root/bench/timeparse-compare/corpus.txt" "$seeds" <<'PY'
import sys, pathlib
titles = pathlib.Path(sys.argv[1]).read_text(encoding='utf-8').splitlines()
for i, title in enumerate(titles[:500]):
    pathlib.Path(sys.argv[2], f'seed{i:04d}').write_bytes((i * 7919).to_bytes(4, 'little') + title.encode('utf-16-le'))
PY
fi
mkdir -p "$build/corpus"
export TZ=${TZ:-Asia/Shanghai} ASAN_OPTIONS=detect_leaks=0
"$build/fuzz_timeparse" -max_total_time="$seconds" -max_len=20000 "$@" "$build/corpus" "$seeds"
