# shellcheck shell=bash
# Wren: register the control, put the reader simulator on COM5, host the control, open
# the port and present three cards, one of them with a broken check byte.

demo_wren() {
  local arch=win32 port=5
  echo "== Wren: card-number reader on COM$port (simulated reader)"
  wine 'C:\windows\syswow64\regsvr32.exe' /s "$(winpath "$PWD/build/$arch/wren/win/Wren.ocx")" || return 1

  local sim_in=$demo_dir/wren-sim.in sim_out=$demo_dir/wren-sim.out
  rm -f "$sim_in"; mkfifo "$sim_in"
  build/native/tools/sim/wren_reader/wren-sim --max-seconds 60 --exit-on-eof <"$sim_in" >"$sim_out" &
  local sim_pid=$!
  exec {sim_fd}>"$sim_in"
  wait_for_line "$sim_out" '^pty ' 10 || return 1
  local pty; pty=$(awk '/^pty /{print $2; exit}' "$sim_out")
  tools/wine/comport.sh map "$port" "$pty" >/dev/null || return 1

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
  exec {sim_fd}>&-
  wait "$sim_pid" 2>/dev/null
  tools/wine/comport.sh unmap "$port" >/dev/null
  echo "  reader sent:"; sed -n 's/^sent /    /p' "$sim_out"
  show_log "$log"
}
