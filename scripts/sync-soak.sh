#!/usr/bin/env bash
# Runs the sync fault harness over any seed range, for soaks longer than CI's 200 schedules:
#   scripts/sync-soak.sh FROM TO [JOBS]      (default jobs: the number of cores)
# Builds sync_device in the development build first. Failing seeds are printed with their
# reports; a failing schedule runs again alone with `FROM = TO = seed` (add --verbose through
# SYNC_SOAK_ARGS="--verbose --keep" to see its steps and keep its profile).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
from=${1:?usage: sync-soak.sh FROM TO [JOBS]}
to=${2:?usage: sync-soak.sh FROM TO [JOBS]}
jobs=${3:-$(nproc)}
"$root/scripts/build.sh" "$root/build/dev" RelWithDebInfo -- sync_device
# shellcheck disable=SC2086
exec node "$root/tests/sync/harness.js" --device "$root/build/dev/tests/sync_device" \
  --from "$from" --to "$to" --jobs "$jobs" ${SYNC_SOAK_ARGS:-}
