#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/release" Release -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
Tarnwick is a desktop application and needs a graphical display, but none was found
(DISPLAY and WAYLAND_DISPLAY are unset). Start it from a desktop session, or on a machine
without a screen run it inside a virtual display:

    xvfb-run -a -s "-screen 0 1280x800x24" scripts/run.sh
MSG
  exit 1
fi
exec "$root/build/release/tarnwick" "$@"
