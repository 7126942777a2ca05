# Shared by the end-to-end scripts (sourced): a work directory, ok/FAIL lines,
# a virtual X server on a free display (optionally with a window manager),
# screenshots, and clean-up however the script ends.
#
#   e2e_begin NAME TOOL...   checks the tools, makes $work, sets the traps
#   start_x WxH [wm]         Xvfb of that size (and openbox on it), $DISPLAY set
#   stop_x                   ends the window manager and the X server
#   shot FILE.ppm            a screenshot of the whole screen
#   pass TEXT / fail TEXT    one line each; a failure sets $failed
#   expect_end PID WHAT [S] [ERR]
#                            waits up to S seconds (5) for program PID to end,
#                            ending it if it does not; checks status 1 (every
#                            end of these programs) and, given ERR, that the
#                            file of its standard error stayed empty
#   e2e_finish TEXT          the summary line and the exit status
# A script may define on_exit (ending its own programs); it runs first.
# QZ_E2E_KEEP=1 keeps the work directory; a failure always keeps it.

failed=0
xvfb_pid=""
wm_pid=""

fail() { echo "FAIL: $*"; failed=1; }
pass() { echo "ok: $*"; }

e2e_begin() {
  local name=$1 tool
  shift
  for tool in Xvfb import "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh test)"; exit 1; }
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/qz-$name.XXXXXX")
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM
  # The programs show on the virtual X server, whatever the caller's
  # environment would pick (SDL_VIDEODRIVER=dummy, a Wayland session).
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
}

e2e_cleanup() {
  declare -F on_exit >/dev/null && on_exit
  stop_x
  if [ "${QZ_E2E_KEEP:-}" = 1 ] || [ "$failed" != 0 ]; then
    echo "work directory kept: $work"
  else
    rm -rf "$work"
  fi
}

# The X server picks a free display number and reports it when ready, so that
# runs side by side never meet.
start_x() {
  stop_x
  rm -f "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/displayfd" ] && break
    sleep 0.1
  done
  [ -s "$work/displayfd" ] || { fail "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/displayfd")"
  if [ "${2:-}" = wm ]; then
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
      wmctrl -m >/dev/null 2>&1 && break
      sleep 0.1
    done
    wmctrl -m >/dev/null 2>&1 || { fail "the window manager did not start"; cat "$work/wm.log"; exit 1; }
    echo "-- Xvfb $1 on $DISPLAY with $(wmctrl -m | sed -n 's/^Name: //p')"
  else
    echo "-- Xvfb $1 on $DISPLAY"
  fi
}

stop_x() {
  local pid
  for pid in "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  wm_pid=""
  xvfb_pid=""
}

expect_end() {
  local pid=$1 what=$2 seconds=${3:-5} err=${4:-} status=0
  for _ in $(seq $((seconds * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$what did not end the program within $seconds s"
    kill "$pid"
    wait "$pid" 2>/dev/null
    return 1
  fi
  wait "$pid" || status=$?
  if [ "$status" = 1 ]; then pass "$what ends it with status 1"; else fail "$what: exit status $status"; fi
  if [ -n "$err" ] && [ -s "$err" ]; then
    fail "$what: unexpected output"
    cat "$err"
  fi
  [ "$status" = 1 ]
}

shot() { import -window root -depth 8 "ppm:$1" 2>>"$work/import.log"; }

e2e_finish() {
  if [ "$failed" = 0 ]; then echo "$1: all checks passed"; exit 0; fi
  exit 1
}
