# shellcheck shell=bash
# shellcheck disable=SC2154  # arch, port, sims and DEMO_DIR are run_pages.sh's
# Harkline's example page for examples/tests/run_pages.sh (its cases, run with the
# runner's page, compare and register helpers):
#   harkline         Connect pressed, listen to a call, the server hangs up
page_cases+=(harkline)

page_case_harkline() {
  register "$arch" harkline/win/Harkline.ocx || return 1
  local out=$DEMO_DIR/telephony.out log=$DEMO_DIR/harkline.log
  "$sims/telephony/telephony-sim" --port 0 --no-stdin --max-time 60 --after-listen 1000:close >"$out" 2>&1 &
  local sim=$!
  wait_for_line "$out" '^listening ' 10 || return 1
  local tcp
  tcp=$(sed -n 's/^listening //p' "$out" | head -n 1)
  page "$log" examples/harkline.html --value port="$tcp" --click connect --time 10000
  wait "$host_pid"; local rc=$?
  kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null
  sed -i "s/$tcp/{TCPPORT}/g" "$log"
  compare harkline "$log" $rc 0
}
