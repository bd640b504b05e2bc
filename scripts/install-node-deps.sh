#!/usr/bin/env bash
# Installs the Node packages of the test peers and oracles (tests/server, tests/oracles/*) from
# their committed lock files. Skipped for a folder whose node_modules is newer than its lock.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
for lock in "$root"/tests/server/package-lock.json "$root"/tests/oracles/*/package-lock.json; do
  [ -f "$lock" ] || continue
  dir=$(dirname "$lock")
  if [ -d "$dir/node_modules" ] && [ "$dir/node_modules" -nt "$lock" ]; then
    continue
  fi
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$dir/node_modules"
done
