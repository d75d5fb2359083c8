# shellcheck shell=bash
# shellcheck disable=SC2154  # arch, port, sims and DEMO_DIR are run_pages.sh's
# Wren's example page for examples/tests/run_pages.sh (its cases, run with the runner's
# page, compare, register and serial simulator helpers):
#   wren             Open pressed, a card presented, a broken frame, another card
page_cases+=(wren)

page_case_wren() {
  register "$arch" wren/win/Wren.ocx || return 1
  start_serial_sim wren-sim "$port" "$sims/wren_reader/wren-sim" --max-seconds 60 --exit-on-eof || return 1
  local log=$DEMO_DIR/wren.log
  page "$log" examples/wren.html --value port=$port --click open --time 4000
  wait_for_line "$log" $'^set\tstatus.innerText\t"open on COM' 30 || true
  echo "card 123456789A" >&"$sim_fd"; sleep 0.5
  echo "broken FFFFFFFFFF" >&"$sim_fd"; sleep 0.5
  echo "card FFFFFFFFFF" >&"$sim_fd"
  wait "$host_pid"; local rc=$?
  stop_serial_sim
  compare wren "$log" $rc 0
}
