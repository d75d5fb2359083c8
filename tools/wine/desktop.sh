#!/usr/bin/env bash
# Keeps the prefix's desktop process running for the whole test run.
#
#   desktop.sh start    start the desktop (or reuse the running one) and wait until a
#                       program that needs it gets it
#   desktop.sh stop     end the desktop that start recorded
#   desktop.sh status   say whether it runs; exit 1 when it does not
#
# Without this, Wine starts the desktop (explorer.exe /desktop) for the first program that
# opens a window and ends it about a second after the last such program: every test
# program may start it anew, racing the previous one's end, and the desktop inherits the
# standard error of whichever program started it, so that program's output stays open
# (and collects the desktop's messages) until the desktop ends. Started here, the desktop
# starts once, with no test's output, and is seen to be up before any test runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"
exec </dev/null

pid_file=$TESTBED_WINEHOME/desktop.pid
log_file=$TESTBED_WINEHOME/desktop.log
ready_seconds=60
attempts=3

log() { echo "desktop: $*" >&2; }

# True when the recorded launcher of the desktop is alive (a reused pid is not ours).
running() {
  local pid
  [[ -s $pid_file ]] || return 1
  pid=$(head -n 1 "$pid_file")
  kill -0 "$pid" 2>/dev/null || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'explorer.exe'
}

stop() {
  if running; then
    kill "$(head -n 1 "$pid_file")" 2>/dev/null || true
  fi
  rm -f "$pid_file"
}

# A program that asks for the desktop window waits until the desktop is up; when it
# returns within the time, tests can start.
desktop_answers() {
  timeout "$ready_seconds" wine rundll32.exe user32.dll,GetDesktopWindow >>"$log_file" 2>&1
}

case ${1:-} in
  start)
    if running && desktop_answers; then exit 0; fi
    for attempt in $(seq "$attempts"); do
      stop
      setsid wine explorer.exe /desktop >>"$log_file" 2>&1 </dev/null &
      echo "$!" >"$pid_file"
      if desktop_answers; then exit 0; fi
      log "the desktop did not come up within ${ready_seconds}s (attempt $attempt of $attempts; see $log_file)"
      wineserver -k 2>/dev/null || true
      wineserver -w 2>/dev/null || true
      wineserver -p >/dev/null 2>&1 || true
    done
    exit 1
    ;;
  stop) stop ;;
  status) if running; then echo "running (pid $(head -n 1 "$pid_file"))"; else echo "not running"; exit 1; fi ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
