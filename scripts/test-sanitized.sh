#!/usr/bin/env bash
# Builds the core library and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them, each test in its own process and then each binary once as a whole: lifetime
# faults of coroutines and callbacks fail here, not on users' machines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/sanitize" Debug \
  -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_UI=OFF -DTARNWICK_BUILD_BENCH=OFF \
  -DTARNWICK_UNITY_BUILD="${TARNWICK_UNITY_BUILD:-OFF}" -- tarnwick_core_stage_tests
export TZ=Asia/Shanghai LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build/sanitize"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -L core -LE oracle "$@"
"$root/scripts/test-whole-binaries.sh" "$root/build/sanitize/tests" 'test_core_*'
