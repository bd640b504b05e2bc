#!/usr/bin/env bash
# Pictures of every route and every registered dialog, sheet and card of a seeded profile, for
# looking at (never for pixel comparisons).
# Usage: scripts/screenshots.sh OUTDIR [NAME-PATTERN]
#   NAME-PATTERN, a regular expression, keeps only the pictures whose names match ("^dialog-").
# The profile lives in a private temporary home; the user's own settings and data are never
# read. Pictures are drawn offscreen (no display needed); set SCREENSHOT_PLATFORM=xcb to draw
# them on a display instead (for instance under `xvfb-run -a -s "-screen 0 1280x800x24"`).
# SCREENSHOT_THEME=N (0..13) draws them in another colour theme than the first.
# The list of pictures is tests/screenshots/ScreenshotRegistry.cpp; the profile's data comes
# from tests/screenshots/ScreenshotSeed.cpp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: scripts/screenshots.sh OUTDIR [NAME-PATTERN]}
pattern=${2:-.}
build=${SCREENSHOT_BUILD_DIR:-$root/build/dev}

"$root/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target tarnwick_screenshots --parallel "${TARNWICK_JOBS:-$(nproc)}"

mkdir -p "$out"
QT_QPA_PLATFORM=${SCREENSHOT_PLATFORM:-offscreen} TZ=Asia/Shanghai LC_ALL=C.UTF-8 \
  "$build/tests/tarnwick_screenshots" "$out" "$pattern"
