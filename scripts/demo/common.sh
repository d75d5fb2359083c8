# shellcheck shell=bash
# Helpers for the demo sections: run the container host on a script while a driver
# reacts to its `signal` lines, and print its log readably.

demo_dir=${DEMO_DIR:-$TESTBED_BUILD_DIR/demo}
mkdir -p "$demo_dir"

# Windows form of a path of this machine (the prefix maps / to Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# host_start <arch> <script> <log>: runs the host in the background; sets host_pid.
host_start() {
  local arch=$1 script=$2 log=$3
  : >"$log"
  wine "build/$arch/tools/host/host.exe" "$(winpath "$script")" >"$log" 2>"$log.stderr" &
  host_pid=$!
}

# wait_for_line <file> <pattern> <seconds>: waits until a line of the file matches.
wait_for_line() {
  local file=$1 pattern=$2 seconds=$3 i
  for ((i = 0; i < seconds * 10; i++)); do
    grep -qE "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "demo: '$pattern' did not appear in $file" >&2
  return 1
}

# show_log <log>: the records a person wants to see, one a line.
show_log() {
  awk -F'\t' '
    $1 == "event"  { printf "  event   %s %s\n", $2, $3; next }
    $1 == "result" { printf "  result  %-12s %s\n", $2, $3; next }
    $1 == "error"  { printf "  error   %-12s %s %s\n", $2, $3, $6; next }
    $1 == "msgbox" { printf "  msgbox  %s\n", $2; next }
    $1 == "echo"   { printf "  -- %s\n", $2; next }
    $1 == "created" { printf "  created %s\n", $2; next }
  ' "$1"
}
