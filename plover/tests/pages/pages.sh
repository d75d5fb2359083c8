# shellcheck shell=bash
# shellcheck disable=SC2154  # arch, port, sims and DEMO_DIR are run_pages.sh's
# Plover's example page for examples/tests/run_pages.sh (its cases, run with the runner's
# page, compare, register and serial simulator helpers):
#   plover-polling   Card session pressed: polling mode (find, beep, LCD, halt)
#   plover-event     Wait for the reader pressed: the reader's own data, then a find card
#                    whose answer is an event
page_cases+=(plover-polling plover-event)

page_plover_mode() {
  local mode=$1 button=$2
  register "$arch" plover/win/Plover.ocx || return 1
  start_serial_sim plover-sim "$port" "$sims/plover_reader/plover-sim" --max-time 60 --exit-on-eof \
    --uid 1A2B3C4D || return 1
  local log=$DEMO_DIR/plover-$mode.log
  page "$log" examples/plover.html --value port=$port --click "$button" --time 8000
  if [[ $mode == event ]]; then
    wait_for_line "$log" $'^set\tstatus.innerText\t"open, waiting' 30 || true
    echo "unasked BBFF01020304050607" >&"$sim_fd"
  fi
  wait "$host_pid"; local rc=$?
  stop_serial_sim
  compare "plover-$mode" "$log" $rc 0
}

page_case_plover_polling() { page_plover_mode polling session; }
page_case_plover_event() { page_plover_mode event listen; }
