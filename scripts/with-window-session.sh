#!/usr/bin/env bash
# Runs a command inside a private virtual desktop: an X server (Xvfb) on a display number the
# server picks itself, so that several runs can share a machine, reachable only with a cookie of
# this run, and the openbox window manager on it. The command sees DISPLAY and XAUTHORITY, and
# TARNWICK_WINDOW_TEST_DISPLAY naming the same display (the real-window tests run only where it
# is set, never on a user's own desktop). Both servers end with the command; its exit code is
# returned.
#
# On a loaded machine a server can be slow to come up or fail to: the manager starts only once
# the display has answered a client, and a start that fails in any step is given up whole and
# made again with a fresh server on a new free display, up to three times; then the logs of every
# try are printed and the exit code is 2.
# Usage: scripts/with-window-session.sh [--screen WxHxDEPTH] command [arguments...]
set -euo pipefail

screen=1920x1200x24
if [ "${1:-}" = "--screen" ]; then
  screen=${2:?screen size}
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxDEPTH] command [arguments...]" >&2; exit 2; }
for tool in Xvfb xauth openbox xprop xdpyinfo timeout; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

tries=3
# Seconds each step of a start may take; measured by the wall clock, so a loaded machine that
# runs the checks slowly gets the same time as a quiet one.
step_seconds=30

session=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-x.XXXXXX")
xvfb_pid=""
wm_pid=""
stop_servers() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  wm_pid=""
  xvfb_pid=""
}
cleanup() {
  stop_servers
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until `check` succeeds, while the process `pid` lives, for at most step_seconds.
wait_for() {
  local pid=$1 check=$2
  local deadline=$((SECONDS + step_seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    eval "$check" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  eval "$check"
}

# One start in the directory $1: the server, a client's answer, the manager. Returns 1 with the
# reason in $1/failed when a step does not come about.
fail_step() {
  local dir=$1 pid=$2 what=$3
  if kill -0 "$pid" 2>/dev/null; then
    echo "$what within ${step_seconds} s" >"$dir/failed"
  else
    echo "$what: it ended" >"$dir/failed"
  fi
  return 1
}
start_session() {
  local dir=$1
  mkdir -p "$dir/config"
  # The server reads every cookie of its authority file at start, whatever display it names; the
  # clients look the cookie up by display number, which is known only once the server has chosen it.
  local cookie
  cookie=$(mcookie)
  export XAUTHORITY=$dir/Xauthority
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add ":0" . "$cookie"

  # -displayfd: the server picks a free display and writes its number once it accepts clients.
  # -noreset: the first client to go (the check below) must not make the server start over.
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 "$screen" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if ! wait_for "$xvfb_pid" '[ -n "$(tr -dc 0-9 <"$dir/display")" ]'; then
    fail_step "$dir" "$xvfb_pid" "the X server named no display"
    return 1
  fi
  export DISPLAY=":$(tr -dc '0-9' <"$dir/display")"
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
  if ! wait_for "$xvfb_pid" 'timeout 5 xdpyinfo >/dev/null 2>&1'; then
    fail_step "$dir" "$xvfb_pid" "the X server on $DISPLAY answered no client"
    return 1
  fi

  # openbox with its own empty configuration home, so a user's settings never change the tests.
  XDG_CONFIG_HOME=$dir/config openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  wm_pid=$!
  # The manager is up once it has named its check window on the root window.
  if ! wait_for "$wm_pid" \
    'timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'; then
    fail_step "$dir" "$wm_pid" "openbox did not start on $DISPLAY"
    return 1
  fi
}

started=false
for try in $(seq 1 "$tries"); do
  if start_session "$session/$try"; then
    started=true
    break
  fi
  echo "$0: start $try of $tries failed: $(cat "$session/$try/failed")" >&2
  stop_servers
done
if ! $started; then
  echo "$0: gave up after $tries starts" >&2
  for try in $(seq 1 "$tries"); do
    for log in xvfb openbox; do
      [ -f "$session/$try/$log.log" ] || continue
      echo "--- start $try: $log log ---" >&2
      cat "$session/$try/$log.log" >&2
    done
  done
  exit 2
fi

export TARNWICK_WINDOW_TEST_DISPLAY=$DISPLAY
set +e
"$@"
code=$?
set -e
exit "$code"
