# shellcheck shell=bash
# Plover: put the reader simulator on COM7, open the port in polling mode, find the card,
# beep and flash the LED, show a Chinese greeting on the reader's LCD; then a card session:
# load a key, read a block, write it, write a value of 1000, add 250, read the value block
# back and decode it (1250); close the port.

demo_plover() {
  local arch=win32 port=7
  echo "== Plover: contactless card reader/writer on COM$port (simulated reader)"
  register "$arch" plover/win/Plover.ocx || return 1
  start_serial_sim plover-sim "$port" build/native/tools/sim/plover_reader/plover-sim --max-time 60 --exit-on-eof ||
    return 1

  local script=$demo_dir/plover.script log=$demo_dir/plover.log
  # The greeting is "welcome" in Chinese; the control sends it in the system code page.
  cat >"$script" <<SCRIPT
create PloverOCX.Plover
call OpenPort2 "$port" "9600"
call FunFindCard "1"
call FunBeepLED "3" "10" "10" "20"
call FunShowLCD "\u6B22\u8FCE\u5149\u4E34"
call funGetCharHex "\u6B22\u8FCE"
echo card session: key, block 4, value block 5
call FunDownPass "1" "0" "FFFFFFFFFFFF"
call FunRead "4" "0" "FFFFFFFFFFFF"
call FunWrite "4" "0" "FFFFFFFFFFFF" "00112233445566778899AABBCCDDEEFF"
call FunReadTwo "4" "0"
call FunWriteNum "1000" "5" "0" "FFFFFFFFFFFF"
call FunWriteAdd "250" "0" "5" "0" "FFFFFFFFFFFF"
echo value block 5
call FunRead "5" "0" "FFFFFFFFFFFF"
call closePort
release
SCRIPT
  LC_ALL=zh_CN.UTF-8 wine \
    "build/$arch/tools/host/host.exe" "$(winpath "$script")" >"$log" 2>"$log.stderr"
  echo "quit" >&"$sim_fd"
  stop_serial_sim
  echo "  reader log:"; grep -E '^(rx|tx|beep|lcd) ' "$sim_out" | sed 's/^/    /'
  show_log "$log"
  # The value block read last: "1 BBFF10", then the value least significant byte first.
  local image
  image=$(awk -F'\t' '$1 == "result" && $2 == "FunRead" { r = $3 } END { print r }' "$log" |
    sed -n 's/^bstr:"1 BBFF10\([0-9A-F]\{8\}\).*/\1/p')
  if [[ -n $image ]]; then
    echo "  value block 5 holds $((16#${image:6:2}${image:4:2}${image:2:2}${image:0:2}))"
  else
    echo "  value block 5 could not be read"
  fi
}
