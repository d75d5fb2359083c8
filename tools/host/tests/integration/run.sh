#!/usr/bin/env bash
# Runs the host under Wine against the probe control and Wine's own objects, and
# compares each case's log with what it must be.
#
#   run.sh <win32|win64> <folder with host.exe and HostProbe.dll> [case ...]
#
# It runs in the Wine test bed (tools/wine: prefix, Xvfb, environment; ctest starts it
# through tools/wine/run.sh) and registers the probe with the test bed's command-line
# front end (testbed-cli, named by $TESTBED_CLI or found in build/native).
#
# Each case is cases/<name>.script with cases/<name>.expected beside it. Header lines in
# the script tell the driver what to do:
#   # expect-exit: N          the host's exit code (0 when absent)
#   # host-flags: --debug     flags put before the script path
#   # on-signal: NAME FILE    once the host logs `signal NAME`, create {OUT}\FILE
# {OUT} in a script or an expected log stands for the case's scratch folder (as a
# Windows path); {OUTUNIX} for the same folder as a Unix path.
#   # check-bmp: FILE X Y R G B   after the run, pixel (X, Y) from the top of FILE is R G B
# With no case named, the example scripts (../../examples) run too; each must end well.
#
# HOST_INTEGRATION_KEEP=1 keeps every case's logs (actual.log, diff.txt, stderr.log).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
usage="usage: run.sh <win32|win64> <folder with host.exe and HostProbe.dll> [case ...]"
arch=${1:?$usage}
build=${2:?$usage}
shift 2
build=$(cd "$build" 2>/dev/null && pwd) || { echo "run.sh: no folder $build" >&2; exit 1; }
host_exe=$build/host.exe
probe_dll=$build/HostProbe.dll
for f in "$host_exe" "$probe_dll"; do
  [[ -f $f ]] || { echo "run.sh: missing $f (build the $arch preset first)" >&2; exit 1; }
done
[[ -n ${TESTBED_WINEPREFIX:-} ]] ||
  { echo "run.sh: not in the test bed's environment: run it through tools/wine/run.sh" >&2; exit 1; }
testbed_cli=${TESTBED_CLI:-$TESTBED_SOURCE_DIR/build/native/tools/testbed/testbed-cli}
[[ -x $testbed_cli ]] || { echo "run.sh: no $testbed_cli (build the native preset)" >&2; exit 1; }

scratch=$(mktemp -d /tmp/host-integration.XXXXXX)
cleanup() {
  if [[ -n ${HOST_INTEGRATION_KEEP:-} ]]; then
    echo "run.sh: logs kept in $scratch"
  else
    rm -rf "$scratch"
  fi
}
trap cleanup EXIT

"$testbed_cli" register "$arch" "$probe_dll" || { echo "run.sh: registering $probe_dll failed" >&2; exit 1; }

# Wine's loader, when it cannot start a program (seen on a busy machine), hands it to its
# start program, which prints this line and ends: the program never ran. Such a start is
# made again, a few times at most, as tools/testbed does for the tests' Wine processes.
not_started='Application could not be started, or no application associated with the specified file.'
max_starts=4
never_started() {  # never_started <log>
  [[ $(head -n 1 "$1" 2>/dev/null | tr -d '\r') == "$not_started" ]]
}

header() {  # header <script> <key>: the value of "# key: value", or nothing
  sed -n "s/^# $2: //p" "$1" | head -n 1
}

# Pixel (x, y) counted from the top of a 24-bit bottom-up BMP, as "R G B".
bmp_pixel() {
  local file=$1 x=$2 y=$3 offset width height stride row
  offset=$(od -An -t u4 -j 10 -N 4 "$file" | tr -d ' ')
  width=$(od -An -t d4 -j 18 -N 4 "$file" | tr -d ' ')
  height=$(od -An -t d4 -j 22 -N 4 "$file" | tr -d ' ')
  stride=$(((width * 3 + 3) / 4 * 4))
  row=$((height - 1 - y))
  read -r b g r < <(od -An -t u1 -j $((offset + row * stride + x * 3)) -N 3 "$file")
  echo "$r $g $b"
}

run_case() {
  local name=$1 script=$here/cases/$1.script expected=$here/cases/$1.expected
  local out=$scratch/$name
  mkdir -p "$out"
  local out_win
  out_win=$(winepath -w "$out" 2>/dev/null)
  # sed replacement text: backslashes doubled
  local out_sed=${out_win//\\/\\\\}
  sed -e "s|{OUT}|$out_sed|g" -e "s|{OUTUNIX}|$out|g" "$script" >"$out/run.script"
  sed -e "s|{OUT}|$out_sed|g" -e "s|{OUTUNIX}|$out|g" "$expected" >"$out/expected.log"

  local want_exit flags signal_name signal_file
  want_exit=$(header "$script" expect-exit)
  want_exit=${want_exit:-0}
  flags=$(header "$script" host-flags)
  read -r signal_name signal_file <<<"$(header "$script" on-signal)"

  # The log is read live, so that the driver can act when the host signals.
  local status_file=$out/status start
  for ((start = 1; start <= max_starts; start++)); do
    rm -f "$out/actual.log" "$status_file"
    {
      # shellcheck disable=SC2086
      timeout 120 wine "$host_exe" $flags "$(winepath -w "$out/run.script")" 2>"$out/stderr.log"
      echo $? >"$status_file"
    } | while IFS= read -r line; do
      printf '%s\n' "$line" >>"$out/actual.log"
      if [[ -n $signal_name && $line == $'signal\t'"$signal_name" ]]; then
        : >"$out/$signal_file"
      fi
    done
    never_started "$out/actual.log" || break
    echo "note $name: Wine did not start the host (start $start of $max_starts)"
  done
  local got_exit
  got_exit=$(cat "$status_file" 2>/dev/null || echo missing)
  touch "$out/actual.log"

  local failed=
  if ! diff -u "$out/expected.log" "$out/actual.log" >"$out/diff.txt"; then
    failed="log differs:"$'\n'"$(cat "$out/diff.txt")"
  fi
  if [[ $got_exit != "$want_exit" ]]; then
    failed+=$'\n'"exit code $got_exit, expected $want_exit"
  fi
  while read -r file x y r g b; do
    [[ -z $file ]] && continue
    local pixel
    pixel=$(bmp_pixel "$out/$file" "$x" "$y" 2>/dev/null)
    [[ $pixel == "$r $g $b" ]] || failed+=$'\n'"$file pixel ($x,$y) is '$pixel', expected '$r $g $b'"
  done < <(sed -n 's/^# check-bmp: //p' "$script")

  if [[ -n $failed ]]; then
    echo "FAIL $name"
    printf '%s\n' "$failed" | sed 's/^/    /'
    return 1
  fi
  echo "ok   $name"
}

# Each example script must run to its end: exit 0, `done` last, no script error.
run_example() {
  local file=$1 name
  name=example-$(basename "$file" .txt)
  local out=$scratch/$name
  mkdir -p "$out"
  local flags status
  flags=$(header "$file" host-flags)
  local start
  for ((start = 1; start <= max_starts; start++)); do
    # shellcheck disable=SC2086
    (cd "$out" && timeout 120 wine "$host_exe" $flags "$(winepath -w "$file")" \
       >"$out/actual.log" 2>"$out/stderr.log")
    status=$?
    never_started "$out/actual.log" || break
    echo "note $name: Wine did not start the host (start $start of $max_starts)"
  done
  if [[ $status -ne 0 ]] || grep -q $'^scripterror\t' "$out/actual.log" ||
     [[ $(tail -n 1 "$out/actual.log") != done ]]; then
    echo "FAIL $name (exit $status)"
    sed 's/^/    /' "$out/actual.log" | tail -n 5
    return 1
  fi
  echo "ok   $name"
}

cases=("$@")
if [[ ${#cases[@]} -eq 0 ]]; then
  for f in "$here"/cases/*.script; do cases+=("$(basename "$f" .script)"); done
fi
passed=0
failed=0
for c in "${cases[@]}"; do
  if run_case "$c"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
if [[ $# -eq 0 ]]; then
  for f in "$here"/../../examples/*.txt; do
    if run_example "$f"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
fi
echo "integration: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
