# shellcheck shell=bash
# Harkline: connect to the simulated telephony server, listen to a channel, play three
# seconds of its tone into the test bed's sound sink (kept as a WAV file), stop, and let
# the server hang up.

# wav_from_pcm <raw> <wav>: 16-bit mono 8000 Hz little-endian PCM with a RIFF header.
wav_from_pcm() {
  local raw=$1 wav=$2 size
  size=$(stat -c %s "$raw")
  le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
  le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
  {
    printf 'RIFF'; le32 $((36 + size)); printf 'WAVEfmt '
    le32 16; le16 1; le16 1; le32 8000; le32 16000; le16 2; le16 16
    printf 'data'; le32 "$size"
    cat "$raw"
  } >"$wav"
}

demo_harkline() {
  local arch=win32 channel=5
  echo "== Harkline: call monitoring against the simulated telephony server"
  register "$arch" harkline/win/Harkline.ocx || return 1

  local sim_in=$demo_dir/telephony-sim.in sim_out=$demo_dir/telephony-sim.out
  rm -f "$sim_in"; mkfifo "$sim_in"
  build/native/tools/sim/telephony/telephony-sim --port 0 --tone 440 --max-time 60 \
    --save "$demo_dir/harkline-sent.al" <"$sim_in" >"$sim_out" &
  local sim_pid=$!
  exec {sim_fd}>"$sim_in"
  wait_for_line "$sim_out" '^listening ' 10 || return 1
  local port; port=$(awk '/^listening /{print $2; exit}' "$sim_out")

  local go=$demo_dir/harkline.go script=$demo_dir/harkline.script log=$demo_dir/harkline.log
  local audio=$demo_dir/harkline.raw
  rm -f "$go" "$audio"
  cat >"$script" <<SCRIPT
create HARKLINE.HarklineCtrl.1
call ConnectSvr "127.0.0.1" $port
wait OnConnectSvr 1 5000
echo listening to channel $channel for three seconds
call ListenTele i2:$channel
pump 3000
call ListenStop i2:$channel
echo the server hangs up
signal hang-up
waitfile $(winpath "$go") 10000
wait OnSvrClose 1 5000
release
SCRIPT
  : >"$log"
  TESTBED_AUDIO_FILE=$audio wine "build/$arch/tools/host/host.exe" --debug "$(winpath "$script")" >"$log" 2>"$log.stderr" &
  host_pid=$!
  wait_for_line "$log" $'^signal\thang-up' 30 || return 1
  echo "close" >&"$sim_fd"
  touch "$go"
  wait "$host_pid"
  echo "quit" >&"$sim_fd"
  exec {sim_fd}>&-
  wait "$sim_pid" 2>/dev/null

  echo "  server log:"; grep -E ' (connect|cmd|stream|close) ' "$sim_out" | sed 's/^/    /'
  echo "  diagnostic lines (code page 936, shown as UTF-8; one line per audio block summed up):"
  awk -F'\t' '$1 == "debug" { print $2 }' "$log" | while read -r hex; do
    printf '%s' "$hex" | sed 's/\(..\)/\\x\1/g' | xargs -0 printf '%b' | iconv -f GBK -t UTF-8 | tr -d '\n'
    echo
  done | awk '
    /^\[Audio\]开始播放音频/ { played++; if (played > 2) next }
    /^\[Audio\]释放音频数据/ { released++; if (released > 2) next }
    { print "    " $0 }
    END { printf "    ... %d blocks queued, %d released\n", played, released }'
  show_log "$log"
  if [[ -s $audio ]]; then
    wav_from_pcm "$audio" "$demo_dir/harkline.wav"
    echo "  played audio: $demo_dir/harkline.wav ($(stat -c %s "$audio") bytes of PCM)"
  else
    echo "  no audio reached the sound sink"; return 1
  fi
}
