# shellcheck shell=bash
# Wren: register the control, put the reader simulator on COM5, host the control, open
# the port and present three cards, one of them with a broken check byte.

demo_wren() {
  local arch=win32 port=5
  echo "== Wren: card-number reader on COM$port (simulated reader)"
  register "$arch" wren/win/Wren.ocx || return 1
  start_serial_sim wren-sim "$port" build/native/tools/sim/wren_reader/wren-sim --max-seconds 60 --exit-on-eof ||
    return 1

  local go=$demo_dir/wren.go script=$demo_dir/wren.script log=$demo_dir/wren.log
  rm -f "$go"
  cat >"$script" <<SCRIPT
create PWren.Wren
on cardevent echo cardevent: the card in both notations
on cardevent call GetCardNo
on cardevent call GetCardNum
call OpenPort i2:$port
signal port-open
waitfile $(winpath "$go") 10000
echo after the broken frame, GetCardNo is empty and GetCardNum keeps the last card
call GetCardNo
call GetCardNum
call ClosePort
release
SCRIPT
  host_start "$arch" "$script" "$log"
  wait_for_line "$log" $'^signal\tport-open' 20 || return 1
  echo "card 123456789A" >&"$sim_fd"; sleep 0.5
  echo "card 0100000100" >&"$sim_fd"; sleep 0.5
  echo "broken FFFFFFFFFF" >&"$sim_fd"; sleep 0.5
  touch "$go"
  wait "$host_pid"
  stop_serial_sim
  echo "  reader sent:"; sed -n 's/^sent /    /p' "$sim_out"
  show_log "$log"
}
