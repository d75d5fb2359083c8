# shellcheck shell=bash
# Plover: put the reader simulator on COM7, open the port in polling mode, find the card,
# beep and flash the LED, show a Chinese greeting on the reader's LCD, close the port.

demo_plover() {
  local arch=win32 port=7
  echo "== Plover: contactless card reader/writer on COM$port (simulated reader)"
  wine 'C:\windows\syswow64\regsvr32.exe' /s "$(winpath "$PWD/build/$arch/plover/win/Plover.ocx")" || return 1

  local sim_in=$demo_dir/plover-sim.in sim_out=$demo_dir/plover-sim.out
  rm -f "$sim_in"; mkfifo "$sim_in"
  build/native/tools/sim/plover_reader/plover-sim --max-time 60 --exit-on-eof <"$sim_in" >"$sim_out" &
  local sim_pid=$!
  exec {sim_fd}>"$sim_in"
  wait_for_line "$sim_out" '^pty ' 10 || return 1
  local pty; pty=$(awk '/^pty /{print $2; exit}' "$sim_out")
  tools/wine/comport.sh map "$port" "$pty" >/dev/null || return 1

  local script=$demo_dir/plover.script log=$demo_dir/plover.log
  # The greeting is "welcome" in Chinese; the control sends it in the system code page.
  cat >"$script" <<SCRIPT
create PloverOCX.Plover
call OpenPort2 "$port" "9600"
call FunFindCard "1"
call FunBeepLED "3" "10" "10" "20"
call FunShowLCD "\u6B22\u8FCE\u5149\u4E34"
call funGetCharHex "\u6B22\u8FCE"
call closePort
release
SCRIPT
  LC_ALL=zh_CN.UTF-8 wine \
    "build/$arch/tools/host/host.exe" "$(winpath "$script")" >"$log" 2>"$log.stderr"
  echo "quit" >&"$sim_fd"
  exec {sim_fd}>&-
  wait "$sim_pid" 2>/dev/null
  tools/wine/comport.sh unmap "$port" >/dev/null
  echo "  reader log:"; grep -E '^(rx|tx|beep|lcd) ' "$sim_out" | sed 's/^/    /'
  show_log "$log"
}
