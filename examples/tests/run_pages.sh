#!/usr/bin/env bash
# Runs the example pages in the container host's page mode against the simulators, as a
# page developer would open them, and compares each page's log with its expected log.
# Each control of controls.tsv brings its cases (<folder>/tests/pages/pages.sh, which
# says what they do; page_cases.sh gathers them); the host's own follow:
#   script-error     a page whose script fails: exit 2 and the failing line
#   host-features    the page mode itself, on the host's probe control: <param>s, alert,
#                    form values given with --value, a caught control error, a button's
#                    onclick run by --click, the element's object property, text and
#                    cleared timers, a VBScript handler with arguments, window.close
#
#   run_pages.sh <win32|win64> [case ...]
# Needs the test bed (tools/wine/testbed.sh up) and the builds. PAGES_KEEP=1 keeps logs.
set -uo pipefail
cd "$(dirname "$0")/../.."
exec </dev/null
arch=${1:?usage: run_pages.sh <win32|win64> [case ...]}
shift
cases=("$@")
# shellcheck source=examples/tests/page_cases.sh
. examples/tests/page_cases.sh
[[ ${#cases[@]} -gt 0 ]] || cases=("${page_cases[@]}" script-error host-features)

# shellcheck source=tools/wine/env.sh
. tools/wine/env.sh
export DEMO_DIR=$TESTBED_BUILD_DIR/pages-$arch
rm -rf "$DEMO_DIR"
# shellcheck source=scripts/demo/common.sh
. scripts/demo/common.sh
here=examples/tests
host=${PAGES_HOST:-build/$arch/tools/host/host.exe}
# shellcheck disable=SC2034  # the controls' cases (their pages.sh) start the simulators from here
sims=build/native/tools/sim
# High COM port numbers: the other tests claim free ports from the low ones up.
declare -A com=([win32]=201 [win64]=202)
port=${com[$arch]}
failures=0

# page <log> <page> [host options]: runs the host on the page in the background.
page() {
  local log=$1 file=$2; shift 2
  : >"$log"
  # A host that outlives its page's own time by far is stuck: it is stopped.
  timeout 120 wine "$host" --page "$(winpath "$file")" "$@" >"$log" 2>"$log.stderr" &
  host_pid=$!
}

# compare <case> <log> <exit code> <expected exit code>
compare() {
  local name=$1 log=$2 rc=$3 want=$4 expected=${page_case_dir[$1]:-$here}/$1.expected
  local actual=$DEMO_DIR/$name.actual
  # The COM port differs between the architectures' runs.
  tr -d '\r' <"$log" | sed -e "s/COM$port\b/COM{PORT}/g" -e "s/\bi4:$port\b/i4:{PORT}/g" \
    -e "s/bstr:\"$port\"/bstr:\"{PORT}\"/g" >"$actual"
  if [[ $rc -ne $want ]]; then
    echo "FAIL $name: exit $rc, not $want"; cat "$actual"; failures=$((failures + 1)); return
  fi
  if diff -u "$expected" "$actual" >"$DEMO_DIR/$name.diff"; then
    echo "ok $name"
  else
    echo "FAIL $name:"; cat "$DEMO_DIR/$name.diff"; failures=$((failures + 1))
  fi
}

run_script_error() {
  local log=$DEMO_DIR/script-error.log
  page "$log" "$here/script_error.html" --time 5000
  wait "$host_pid"; local rc=$?
  compare script-error "$log" $rc 2
}

run_host_features() {
  register "$arch" tools/host/HostProbe.dll || return 1
  local log=$DEMO_DIR/host-features.log
  page "$log" "$here/host_features.html" --value name=given --click ask --time 10000
  wait "$host_pid"; local rc=$?
  compare host-features "$log" $rc 0
}

for c in "${cases[@]}"; do
  case $c in
    script-error) run_script_error ;;
    host-features) run_host_features ;;
    *)
      [[ -n ${page_case_dir[$c]:-} ]] || { echo "run_pages.sh: no case $c" >&2; exit 2; }
      "page_case_${c//-/_}"
      ;;
  esac || { echo "FAIL $c: could not be set up"; failures=$((failures + 1)); }
done
[[ -n ${PAGES_KEEP:-} ]] && echo "logs in $DEMO_DIR"
[[ $failures -eq 0 ]]
