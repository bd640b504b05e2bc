#!/usr/bin/env bash
# Configures (once) and builds one build tree.
# Usage: scripts/build.sh <build-dir> <build-type> [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?build directory}
type=${2:?build type}
shift 2
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
fi
# TARNWICK_JOBS caps the compile jobs where several builds share one machine.
cmake --build "$dir" --parallel "${TARNWICK_JOBS:-$(nproc)}"
