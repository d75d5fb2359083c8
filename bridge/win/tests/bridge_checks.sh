#!/usr/bin/env bash
# Runs the checks of devicebridge.exe's Windows parts (bridge_checks.exe) under Wine,
# with the container host's probe control registered: each case prints "ok <case>" or
# "FAIL <case>: <place>: <what>", and "END <cases> <failed>" at the end.
#
#   bridge_checks.sh <win32|win64> <controls' build folder> <bridge's build folder>
#
# Runs in a bed of the Wine test bed (ctest starts it through tools/wine/run.sh).
set -uo pipefail
usage="usage: bridge_checks.sh <win32|win64> <controls' build folder> <bridge's build folder>"
arch=${1:?$usage}
controls=${2:?$usage}
bridge=${3:?$usage}
checks=$bridge/bridge/win/bridge_checks.exe
probe=$controls/tools/host/HostProbe.dll
for f in "$checks" "$probe"; do
  [[ -f $f ]] || { echo "bridge_checks.sh: no $f (build the $arch and bridge-$arch presets)" >&2; exit 1; }
done
[[ -n ${TESTBED_WINEPREFIX:-} ]] || { echo "bridge_checks.sh: run it through tools/wine/run.sh" >&2; exit 1; }
cli=${TESTBED_CLI:-$TESTBED_SOURCE_DIR/build/native/tools/testbed/testbed-cli}
"$cli" register "$arch" "$(cd "$(dirname "$probe")" && pwd)/HostProbe.dll" || { echo "bridge_checks.sh: registering the probe failed" >&2; exit 1; }

out=$(timeout 120 wine "$checks" 2>/dev/null | tr -d '\r')
echo "$out"
grep -q '^END [0-9]* 0$' <<<"$out"
