#!/usr/bin/env bash
# Installs what is missing, builds everything (development build) and runs all tests: each
# test in its own process, then each UI test binary once as a whole (the core binaries run
# whole in the sanitizer stage).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/install-node-deps.sh"
"$root/scripts/build.sh" "$root/build/dev" RelWithDebInfo
export TZ=Asia/Shanghai LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
cd "$root/build/dev"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
"$root/scripts/test-whole-binaries.sh" "$root/build/dev/tests" 'test_ui_*'
