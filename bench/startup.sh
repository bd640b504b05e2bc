#!/usr/bin/env bash
# Cold start of the application to its first painted frame: the whole process, offscreen, each
# run with an empty profile. Prints every run and the median in milliseconds.
# Usage: bench/startup.sh [path/to/tarnwick] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$root/build/dev/tarnwick}
runs=${2:-21}
[ -x "$app" ] || { echo "no executable at $app (build first)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai LC_ALL=C.UTF-8 TARNWICK_EXIT_AFTER_FIRST_PAINT=1
times=()
for i in $(seq 1 "$runs"); do
  profile=$(mktemp -d)
  start=$(date +%s%N)
  HOME=$profile XDG_CONFIG_HOME=$profile/config XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache \
    XDG_RUNTIME_DIR=$profile/run "$app" >"$profile/out" 2>/dev/null
  end=$(date +%s%N)
  grep -q first-paint "$profile/out" || { echo "run $i: no first paint" >&2; rm -rf "$profile"; exit 1; }
  rm -rf "$profile"
  times+=($(( (end - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "runs (ms): ${times[*]}"
echo "median: ${sorted[$(( runs / 2 ))]} ms"
