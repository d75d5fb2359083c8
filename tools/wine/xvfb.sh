#!/usr/bin/env bash
# Starts and stops the test bed's own X server.
#
#   xvfb.sh start    start Xvfb on a free display (or reuse the running one) and record it
#                    in $TESTBED_XVFB_RECORD, where env.sh picks it up; prints the display
#   xvfb.sh stop     stop the Xvfb that start recorded (and nothing else)
#   xvfb.sh status   print the recorded display; exit 1 when it is not running
#
# TESTBED_DISPLAY=:91 asks for one display; otherwise the first free one from
# TESTBED_XVFB_FIRST (default 90) upwards is taken.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"
exec </dev/null

pid_file=$TESTBED_WINEHOME/xvfb.pid
log_file=$TESTBED_WINEHOME/xvfb.log

recorded_pid() { [[ -s $pid_file ]] && head -n 1 "$pid_file"; }

# True when the recorded server is alive and is an Xvfb (a reused pid is not ours).
running() {
  local pid
  pid=$(recorded_pid) || return 1
  [[ -s $TESTBED_XVFB_RECORD ]] || return 1
  [[ $(cat "/proc/$pid/comm" 2>/dev/null) == Xvfb ]] || return 1
  local n
  n=$(head -n 1 "$TESTBED_XVFB_RECORD")
  [[ -S /tmp/.X11-unix/X${n#:} ]]
}

display_free() {
  local n=$1
  [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]
}

# Starts Xvfb on :n; succeeds once its socket is there.
try_start() {
  local n=$1
  setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$log_file" 2>&1 </dev/null &
  local pid=$!
  for _ in $(seq 100); do
    # The socket may be another server's that won the display just before this one
    # (beds and other build trees start theirs side by side): the lock names the winner.
    if [[ -S /tmp/.X11-unix/X$n && $(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null) == "$pid" ]]; then
      echo "$pid" >"$pid_file"
      echo ":$n" >"$TESTBED_XVFB_RECORD"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  return 1
}

start() {
  mkdir -p "$TESTBED_WINEHOME"
  if running; then
    head -n 1 "$TESTBED_XVFB_RECORD"
    return 0
  fi
  rm -f "$TESTBED_XVFB_RECORD" "$pid_file"
  local candidates
  if [[ -n ${TESTBED_DISPLAY:-} ]]; then
    candidates=${TESTBED_DISPLAY#:}
  else
    local first=${TESTBED_XVFB_FIRST:-90}
    candidates=$(seq "$first" $((first + 60)))
  fi
  for n in $candidates; do
    display_free "$n" || continue
    if try_start "$n"; then
      echo ":$n"
      return 0
    fi
  done
  echo "xvfb: could not start Xvfb on any of: $(echo "$candidates" | tr '\n' ' ')" >&2
  [[ -s $log_file ]] && tail -n 5 "$log_file" >&2
  return 1
}

stop() {
  local pid
  if pid=$(recorded_pid) && [[ $(cat "/proc/$pid/comm" 2>/dev/null) == Xvfb ]]; then
    kill "$pid"
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$TESTBED_XVFB_RECORD" "$pid_file"
}

case ${1:-} in
  start) start ;;
  stop) stop ;;
  status)
    if running; then head -n 1 "$TESTBED_XVFB_RECORD"; else echo "xvfb: not running" >&2; exit 1; fi
    ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
