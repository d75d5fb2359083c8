#!/usr/bin/env bash
# ctest over the native build's tests with the Wine beds handed out: every test that asks
# for a bed (RESOURCE_GROUPS winebed:1, cmake/wine_tests.cmake) runs on one of its own,
# side by side with the others. The beds come from `tools/wine/testbed.sh up`, which
# writes their resource file; the arguments are ctest's.
#   tools/wine/ctest-beds.sh -L integration -j 8 -R Wren --output-on-failure
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/wine/env.sh
. "$root/tools/wine/env.sh"
if [[ ! -f $TESTBED_BEDS_FILE ]]; then
  echo "ctest-beds: no beds' resource file at $TESTBED_BEDS_FILE: run tools/wine/testbed.sh up first" >&2
  exit 2
fi
# ctest reads a relative resource file from inside its test folder: the path is absolute.
exec ctest --test-dir "$root/build/native" --resource-spec-file "$TESTBED_BEDS_FILE" "$@"
