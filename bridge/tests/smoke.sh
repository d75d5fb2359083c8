#!/usr/bin/env bash
# devicebridge.exe under Wine with the four controls registered and their simulators
# running: a raw WebSocket client (smoke.mjs) does a page's session with each control.
# Afterwards the bridge's log must name the connection and the objects, and hold none
# of the card numbers the session read.
#
#   smoke.sh <win32|win64> <controls' build folder> <bridge's build folder>
#
# Runs in a bed of the Wine test bed (ctest starts it through tools/wine/run.sh).
# SMOKE_KEEP=1 keeps the scratch folder (the bridge's output, the simulators' logs).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: smoke.sh <win32|win64> <controls' build folder> <bridge's build folder>"
arch=${1:?$usage}
controls=$(cd "${2:?$usage}" && pwd) || exit 1
bridge=$(cd "${3:?$usage}" && pwd) || exit 1
exe=$bridge/bridge/win/devicebridge.exe
[[ -f $exe ]] || { echo "smoke.sh: no $exe (build the bridge-$arch preset)" >&2; exit 1; }
[[ -n ${TESTBED_WINEPREFIX:-} ]] || { echo "smoke.sh: run it through tools/wine/run.sh" >&2; exit 1; }
[[ -d $here/node_modules/ws ]] || { echo "smoke.sh: no node modules (run scripts/bootstrap.sh)" >&2; exit 1; }
cli=${TESTBED_CLI:-$TESTBED_SOURCE_DIR/build/native/tools/testbed/testbed-cli}
sims=$TESTBED_SOURCE_DIR/build/native/tools/sim

scratch=$(mktemp -d /tmp/bridge-smoke.XXXXXX)
pids=()
cleanup() {
  [[ -n ${policy_set:-} ]] && wine reg delete "HKLM\\Software\\Policies\\$maker" /f >/dev/null 2>&1
  for fd in ${plover_fd:-} ${wren_fd:-}; do exec {fd}>&-; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [[ -n ${SMOKE_KEEP:-} ]]; then echo "smoke.sh: kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

wait_for_line() {  # wait_for_line <file> <pattern> <seconds>
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "smoke.sh: '$2' did not appear in $1" >&2
  cat "$1" >&2
  return 1
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

for dll in harkline/win/Harkline.ocx plover/win/Plover.ocx wren/win/Wren.ocx cardlet/win/Cardlet.ocx; do
  "$cli" register "$arch" "$controls/$dll" || { echo "smoke.sh: registering $dll failed" >&2; exit 1; }
done

# start_serial_sim <name> <COM> <program and options>: sets <name>_fd (its input).
start_serial_sim() {
  local name=$1 com=$2; shift 2
  mkfifo "$scratch/$name.in"
  "$cli" start-sim "$com" "$@" <"$scratch/$name.in" >"$scratch/$name.out" 2>&1 &
  pids+=($!)
  local fd
  exec {fd}>"$scratch/$name.in"
  printf -v "${name}_fd" '%s' "$fd"
  wait_for_line "$scratch/$name.out" '^pty ' 10
}
declare -A coms=([win32]=211 [win64]=221)
plover_com=${coms[$arch]}
wren_com=$((plover_com + 1))
start_serial_sim plover "$plover_com" "$sims/plover_reader/plover-sim" --max-time 120 --exit-on-eof --uid 1A2B3C4D || exit 1
start_serial_sim wren "$wren_com" "$sims/wren_reader/wren-sim" --max-seconds 120 --exit-on-eof || exit 1
"$sims/telephony/telephony-sim" --port 0 --no-stdin --max-time 120 --after-listen 1000:close >"$scratch/telephony.out" 2>&1 &
pids+=($!)
wait_for_line "$scratch/telephony.out" '^listening ' 10 || exit 1
telephony_port=$(sed -n 's/^listening //p' "$scratch/telephony.out" | head -n 1)

# The card-ID reader's stand-ins read their answers from this script: a card, then a
# failed read.
printf 'read 0\nread 3\n' >"$scratch/cardlet-reader.txt"
READER_STANDIN_SCRIPT=$("$cli" windows-path "$scratch/cardlet-reader.txt")
export READER_STANDIN_SCRIPT

log_dir=$(find "$TESTBED_WINEPREFIX/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Local' | head -n 1)
[[ -n $log_dir ]] || { echo "smoke.sh: no AppData/Local in the prefix" >&2; exit 1; }
log=$log_dir/DeviceBridge/devicebridge.log
rm -f "$log"

# The administrator's allowlist: the policy value (REG_MULTI_SZ; one string may hold
# several origins), beside --examples' own.
maker=$(awk -F'\t' '$1 == "manufacturer" { print $2 }' "$TESTBED_SOURCE_DIR/suite.tsv")
policy="HKLM\\Software\\Policies\\$maker\\DeviceBridge"
wine reg add "$policy" /v AllowedOrigins /t REG_MULTI_SZ /d 'https://desk.example\0http://ward.example:8080; https://third.example' /f >/dev/null ||
  { echo "smoke.sh: cannot write the policy" >&2; exit 1; }
policy_set=1

port=$(free_port)
wine "$exe" --port "$port" --examples >"$scratch/bridge.out" 2>"$scratch/bridge.err" &
bridge_pid=$!
pids+=("$bridge_pid")
wait_for_line "$scratch/bridge.out" "listening on 127.0.0.1:$port, process [0-9]+" 30 || exit 1
windows_pid=$(sed -n 's/.*, process \([0-9]*\).*/\1/p' "$scratch/bridge.out" | head -n 1)

status=0
timeout 120 node "$here/smoke.mjs" "$port" "$plover_com" "$scratch/plover.in" "$wren_com" \
  "$scratch/wren.in" "$telephony_port" "$log" "$windows_pid" || status=1

# Quit ends the program, and well.
for ((i = 0; i < 150; i++)); do kill -0 "$bridge_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$bridge_pid" 2>/dev/null; then
  echo "FAIL quit: devicebridge.exe still runs 15 s after it was asked to close"; status=1
else
  wait "$bridge_pid"; rc=$?
  [[ $rc -eq 0 ]] || { echo "FAIL quit: devicebridge.exe ended with $rc"; status=1; }
fi

# The log: the page's connection, its objects made and released, its close; none of
# what the session read.
for pattern in 'listening' 'opened' 'created' 'released' 'closed' 'refused' 'closed: bridge closing'; do
  if ! grep -qi "$pattern" "$log"; then
    echo "FAIL log: no '$pattern' line in $log"; status=1
  fi
done
for secret in 123456789A 0878082202 BBFF01020304050607 305419896; do
  if grep -q "$secret" "$log"; then
    echo "FAIL log: it holds $secret (a value the page read)"; status=1
  fi
done
[[ $status -eq 0 ]] && echo "ok log"
[[ $status -eq 0 ]] || { echo "-- bridge's log"; cat "$log"; echo "-- bridge's stderr"; tail -n 30 "$scratch/bridge.err"; }
exit $status
