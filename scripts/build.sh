#!/usr/bin/env bash
# Configures (once) and builds one build tree, or only the named targets of it.
# Usage: scripts/build.sh <build-dir> <build-type> [extra cmake arguments...] [-- targets...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?build directory}
type=${2:?build type}
shift 2
configure=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
[ $# -gt 0 ] && shift
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# TARNWICK_JOBS caps the compile jobs where several builds share one machine. Qt's code generator
# would otherwise run one process per core of the machine, even where this build may use fewer, so
# a capped build runs it one process at a time (CMake 3.25 takes any number given to it as one).
jobs=${TARNWICK_JOBS:-$(nproc)}
autogen=()
[ -z "${TARNWICK_JOBS:-}" ] || autogen=(-DCMAKE_AUTOGEN_PARALLEL=1)
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${autogen[@]}" "${configure[@]}"
fi
cmake --build "$dir" --parallel "$jobs" "${targets[@]}"
