#!/usr/bin/env bash
# Runs a command inside a private virtual desktop: an X server (Xvfb) on a display number the
# server picks itself, so that several runs can share a machine, reachable only with a cookie of
# this run, and the openbox window manager on it. The command sees DISPLAY and XAUTHORITY, and
# TARNWICK_WINDOW_TEST_DISPLAY naming the same display (the real-window tests run only where it
# is set, never on a user's own desktop). Both servers end with the command; its exit code is
# returned.
#
# --sessions N starts N such desktops side by side, each on a display of its own, so that N tests
# can drive a window at once: TARNWICK_WINDOW_TEST_DISPLAYS names their displays (DISPLAY and
# TARNWICK_WINDOW_TEST_DISPLAY the first), one XAUTHORITY holds the cookies of all, and
# TARNWICK_WINDOW_RESOURCE_SPEC is a ctest resource specification with one x_display per
# desktop, for `ctest --resource-spec-file` (a real-window test asks for one x_display and draws
# on the desktop of that index).
#
# On a loaded machine a server can be slow to come up or fail to: the manager starts only once
# the display has answered a client, and a start that fails in any step is given up whole and
# made again with a fresh server on a new free display, up to three times; then the logs of every
# try are printed and the exit code is 2.
# Usage: scripts/with-window-session.sh [--screen WxHxDEPTH] [--sessions N] command [arguments...]
set -euo pipefail

screen=1920x1200x24
sessions=1
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=${2:?screen size}; shift 2 ;;
    --sessions) sessions=${2:?number of sessions}; shift 2 ;;
    *) break ;;
  esac
done
case "$sessions" in
  [1-9]) ;;
  *) echo "$0: --sessions takes 1 to 9" >&2; exit 2 ;;
esac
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
# The servers of the desktops already up.
started_pids=()
stop_pid() {
  if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi
}
stop_servers() {
  stop_pid "$wm_pid"
  stop_pid "$xvfb_pid"
  wm_pid=""
  xvfb_pid=""
}
cleanup() {
  stop_servers
  for pid in "${started_pids[@]}"; do stop_pid "$pid"; done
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
  if ! wait_for "$xvfb_pid" '[ -n "$(tr -dc 0-9 2>/dev/null <"$dir/display")" ]'; then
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

# Starts desktop $1 (of --sessions), trying again on a fresh display as above.
start_desktop() {
  local n=$1 try
  for try in $(seq 1 "$tries"); do
    if start_session "$session/$n.$try"; then
      started_pids+=("$wm_pid" "$xvfb_pid")
      wm_pid=""
      xvfb_pid=""
      return 0
    fi
    echo "$0: start $try of $tries failed: $(cat "$session/$n.$try/failed")" >&2
    stop_servers
  done
  echo "$0: gave up after $tries starts" >&2
  for try in $(seq 1 "$tries"); do
    for log in xvfb openbox; do
      [ -f "$session/$n.$try/$log.log" ] || continue
      echo "--- start $try: $log log ---" >&2
      cat "$session/$n.$try/$log.log" >&2
    done
  done
  return 1
}

displays=()
: >"$session/Xauthority"
for n in $(seq 1 "$sessions"); do
  start_desktop "$n" || exit 2
  displays+=("$DISPLAY")
  # Only the desktop's own display: its file also names :0 for the server's start.
  xauth -q -f "$XAUTHORITY" extract - "$DISPLAY" | xauth -q -f "$session/Xauthority" merge -
done
export XAUTHORITY=$session/Xauthority
export DISPLAY=${displays[0]}
export TARNWICK_WINDOW_TEST_DISPLAYS="${displays[*]}"
spec='{"version":{"major":1,"minor":0},"local":[{"x_display":['
for i in "${!displays[@]}"; do
  [ "$i" -eq 0 ] || spec+=','
  spec+="{\"id\":\"$i\",\"slots\":1}"
done
echo "$spec]}]}" >"$session/resources.json"
export TARNWICK_WINDOW_RESOURCE_SPEC=$session/resources.json

export TARNWICK_WINDOW_TEST_DISPLAY=$DISPLAY
set +e
"$@"
code=$?
set -e
exit "$code"
