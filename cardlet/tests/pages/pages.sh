# shellcheck shell=bash
# shellcheck disable=SC2154  # arch, port, sims and DEMO_DIR are run_pages.sh's
# Cardlet's example page for examples/tests/run_pages.sh (its cases, run with the
# runner's page, compare and register helpers):
#   cardlet          Read pressed twice: a card read through the reader maker's stand-ins,
#                    then a failed read
page_cases+=(cardlet)

page_case_cardlet() {
  register "$arch" cardlet/win/Cardlet.ocx || return 1
  local log=$DEMO_DIR/cardlet.log reader_script=$DEMO_DIR/cardlet-reader.txt
  # The first read finds the stand-in's card (78 56 34 12), the second answers 3.
  printf 'read 0\nread 3\n' >"$reader_script"
  READER_STANDIN_SCRIPT=$(winpath "$reader_script")
  export READER_STANDIN_SCRIPT
  page "$log" examples/cardlet.html --click read --click read --time 3000
  wait "$host_pid"; local rc=$?
  unset READER_STANDIN_SCRIPT
  compare cardlet "$log" $rc 0
}
