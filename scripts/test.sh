#!/usr/bin/env bash
# Installs what is missing, builds and runs all tests:
# - the UI tests and the oracle tests in the development build (build/dev), each test in its
#   own process, and each UI test binary once as a whole (label ui_whole, started last);
# - the real-window tests of the development build in two private window sessions side by side
#   (each Xvfb and openbox on a free display, scripts/with-window-session.sh), one test at a time
#   in each;
# - the sync fault harness in the development build (seeded device processes against a test
#   server of its own; tests/sync, ctest label sync_harness), in the same ctest run as the
#   real-window tests;
# - the core library's tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#   (scripts/test-sanitized.sh, build/sanitize), where they run the same way;
# - the core library's tests built optimised as a release is, -O2 (scripts/test-optimized.sh,
#   build/optimized), each binary run once as a whole.
# Arguments are handed to the ctest runs (e.g. -R Pattern).
# TARNWICK_UNITY_BUILD=ON and TARNWICK_DEBUG_INFO=lines, when a build tree is first configured,
# make a cold build several times cheaper (CI sets them; see the README's "Builds").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/install-node-deps.sh"
"$root/scripts/build.sh" "$root/build/dev" RelWithDebInfo \
  -DTARNWICK_UNITY_BUILD="${TARNWICK_UNITY_BUILD:-OFF}" -DTARNWICK_DEBUG_INFO="${TARNWICK_DEBUG_INFO:-full}" \
  -DTARNWICK_OPTIMIZE="${TARNWICK_OPTIMIZE:-default}" \
  -- tarnwick tarnwick_normal_stage_tests
export TZ=Asia/Shanghai LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
(cd "$root/build/dev" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L '^(ui_|oracle$)' "$@")
# The sync fault harness (seeded device processes against a test server of its own) and the
# real-window tests in one run of two jobs: the harness starts first and runs beside one window
# test at a time, as it always has (the window tests leave most of a core idle while they wait on
# the X server, and the harness takes it); once it is done, two window tests run at once, each on
# a display of its own (ctest hands out the two sessions' displays as the resource x_display).
(cd "$root/build/dev" && "$root/scripts/with-window-session.sh" --sessions 2 \
  sh -c 'exec ctest --resource-spec-file "$TARNWICK_WINDOW_RESOURCE_SPEC" "$@"' ctest \
  --output-on-failure --parallel 2 --timeout 600 -L '^(sync_harness|window)$' "$@")
"$root/scripts/test-sanitized.sh" "$@"
"$root/scripts/test-optimized.sh"
