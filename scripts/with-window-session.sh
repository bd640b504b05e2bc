#!/usr/bin/env bash
# Runs a command inside a private virtual desktop: an X server (Xvfb) on a display number the
# server picks itself, so that several runs can share a machine, reachable only with a cookie of
# this run, and the openbox window manager on it. The command sees DISPLAY and XAUTHORITY, and
# TARNWICK_WINDOW_TEST_DISPLAY naming the same display (the real-window tests run only where it
# is set, never on a user's own desktop). Both servers end with the command; its exit code is
# returned.
# Usage: scripts/with-window-session.sh [--screen WxHxDEPTH] command [arguments...]
set -euo pipefail

screen=1920x1200x24
if [ "${1:-}" = "--screen" ]; then
  screen=${2:?screen size}
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxDEPTH] command [arguments...]" >&2; exit 2; }
for tool in Xvfb xauth openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

session=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-x.XXXXXX")
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server reads every cookie of its authority file at start, whatever display it names; the
# clients look the cookie up by display number, which is known only once the server has chosen it.
cookie=$(mcookie)
export XAUTHORITY=$session/Xauthority
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add ":0" . "$cookie"

# -displayfd: the server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 "$screen" \
  3>"$session/display" >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 300); do
  [ -s "$session/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$session/xvfb.log" >&2; exit 2; }
  sleep 0.05
done
number=$(tr -dc '0-9' <"$session/display")
[ -n "$number" ] || { echo "$0: Xvfb did not start" >&2; cat "$session/xvfb.log" >&2; exit 2; }
export DISPLAY=":$number"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

# openbox with its own empty configuration home, so a user's settings never change the tests.
mkdir -p "$session/config"
XDG_CONFIG_HOME=$session/config openbox --sm-disable >"$session/openbox.log" 2>&1 &
wm_pid=$!
# The manager is up once it has named its check window on the root window.
for _ in $(seq 1 300); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  kill -0 "$wm_pid" 2>/dev/null || { cat "$session/openbox.log" >&2; exit 2; }
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
  || { echo "$0: openbox did not start" >&2; cat "$session/openbox.log" >&2; exit 2; }

export TARNWICK_WINDOW_TEST_DISPLAY=$DISPLAY
set +e
"$@"
code=$?
set -e
exit "$code"
