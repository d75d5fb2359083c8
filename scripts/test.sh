#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the three presets, runs the native
# unit tests, prepares the Wine test bed and runs the integration tests under Wine.
# Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

jobs=$(nproc 2>/dev/null || echo 2)
status=0
step() { printf '\n== %s\n' "$*"; }

step "bootstrap"
scripts/bootstrap.sh || exit 1

scripts/build.sh || exit 1

step "unit tests (native)"
# run_ctest <log> [--beds] <ctest arguments>: with --beds, each test that asks for a Wine
# bed is handed one of its own (tools/wine/ctest-beds.sh).
run_ctest() {
  local log=$1; shift
  local ctest=(ctest --test-dir build/native)
  if [[ ${1:-} == --beds ]]; then ctest=(tools/wine/ctest-beds.sh); shift; fi
  "${ctest[@]}" --output-on-failure "$@" >"$log" 2>&1
  local rc=$?
  if [[ $rc -ne 0 ]]; then cat "$log"; else grep -E 'tests passed|Total Test time' "$log"; fi
  return $rc
}
run_ctest build/unit-tests.log -L unit -j "$jobs" || status=1

step "Wine test bed"
tools/wine/testbed.sh up || exit 1
trap 'tools/wine/testbed.sh down >/dev/null 2>&1' EXIT
# shellcheck source=tools/wine/env.sh
. tools/wine/env.sh

step "integration tests (Wine)"
rm -f build/native/tools/hostile/ring-figures.txt
# Side by side, one test on each bed of the pool that testbed.sh up prepared.
beds=$(grep -c '"id"' "$TESTBED_BEDS_FILE")
echo "on $beds Wine beds"
if ! run_ctest build/integration-tests.log --beds -L integration -j "$beds"; then
  # Wine under load now and then fails a test at process start. The failed tests run once
  # more, one at a time: one that fails again fails the run; one that passes is named as
  # flaky, so it is seen and mended, not hidden.
  step "integration tests that failed, once more, one at a time"
  if run_ctest build/integration-rerun.log --rerun-failed; then
    echo "flaky (failed once, passed when run again):"
    grep -E '^[[:space:]]*[0-9]+ - ' build/integration-tests.log || true
  else
    status=1
  fi
fi
# The hostile-use ring's figures per control and arch.
sort build/native/tools/hostile/ring-figures.txt 2>/dev/null || true

exit $status
