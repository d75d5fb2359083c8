# shellcheck shell=bash
# Cardlet: register the control with the reader maker's stand-ins beside it, read the
# card that lies on the (stand-in) reader, then a read the stand-in is told to fail.

# decode_bstr: the host's bstr:"..." results with their \uXXXX escapes as text.
decode_bstr() {
  local line text
  while IFS= read -r line; do
    if [[ $line =~ ^(.*)bstr:\"(.*)\"$ ]]; then
      text=${BASH_REMATCH[2]}
      LC_ALL=C.UTF-8 printf '%s%b\n' "${BASH_REMATCH[1]}" "$text"
    else
      printf '%s\n' "$line"
    fi
  done
}

demo_cardlet() {
  local arch=win32
  echo "== Cardlet: card-ID reader through MUR200.dll and CPU_SM1.dll (stand-ins)"
  register "$arch" cardlet/win/Cardlet.ocx || return 1

  local script=$demo_dir/cardlet.script log=$demo_dir/cardlet.log
  local reader_script=$demo_dir/cardlet-reader.txt reader_log=$demo_dir/cardlet-reader.log
  # The card on the reader is 12 34 56 78; the first read finds it, the second answers 3
  # (the card could not be read).
  printf 'card 12 34 56 78\nread 0\nread 3\n' >"$reader_script"
  : >"$reader_log"
  cat >"$script" <<SCRIPT
create CARDLET.CardletCtrl.1
echo a card lies on the reader: its identifier
call ReadCardID
echo the next read fails with status 3
call ReadCardID
release
SCRIPT
  READER_STANDIN_SCRIPT=$(winpath "$reader_script") READER_STANDIN_LOG=$(winpath "$reader_log") \
    wine "build/$arch/tools/host/host.exe" "$(winpath "$script")" >"$log" 2>"$log.stderr" || return 1
  show_log "$log" | decode_bstr
  echo "  the stand-ins saw:"; sed 's/\r$//; s/^/    /' "$reader_log"
  grep -q $'^result\tReadCardID\tbstr:"2018915346"' "$log"
}
