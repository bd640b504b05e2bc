#!/usr/bin/env bash
# Builds the core library as a release build compiles it (-O2) with its tests, checks the unwind
# entries of its binaries and of the development build's, and runs each core test binary once as a
# whole. The other stages compile the core library with -Og or -O0: a fault
# that only the optimiser brings out (an exception that no handler catches, a miscompiled loop)
# fails here. TARNWICK_UNITY_BUILD and TARNWICK_DEBUG_INFO are read as scripts/test.sh reads them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "== optimised core tests (build/optimized, -O2)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/optimized" RelWithDebInfo \
  -DTARNWICK_OPTIMIZE=default -DTARNWICK_BUILD_UI=OFF -DTARNWICK_BUILD_BENCH=OFF \
  -DTARNWICK_UNITY_BUILD="${TARNWICK_UNITY_BUILD:-OFF}" -DTARNWICK_DEBUG_INFO="${TARNWICK_DEBUG_INFO:-full}" \
  -- tarnwick_optimized_stage_tests
# An unwind entry that covers no bytes hides the function at its address from the unwinder, so
# that an exception thrown there ends the program whatever handler waits for it (CMakeLists.txt,
# next to the linker's choice): no binary may hold one, neither this stage's nor those of the
# development build, which scripts/test.sh builds before this stage and which holds what ships
# (the application) and the UI tests. A missing tool or a binary that cannot be read fails the
# check, as does finding nothing to check.
"$root/scripts/check-unwind-entries.sh" \
  "$root/build/optimized/tests/test_core_*" \
  "$root/build/dev/tarnwick" \
  "$root/build/dev/tests/test_ui_*" \
  "$root/build/dev/tests/test_*" "$root/build/dev/tests/oracle_*" "$root/build/dev/tests/sync_*" \
  "$root/build/dev/tests/tarnwick_*"
export TZ=Asia/Shanghai LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
"$root/scripts/test-whole-binaries.sh" "$root/build/optimized/tests" 'test_core_*'
