#!/usr/bin/env bash
# The main job: sets up, builds everything, then drives the controls in the container
# host against the simulators, printing what a page would see.
set -uo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

scripts/bootstrap.sh || exit 1
scripts/build.sh || exit 1

# shellcheck source=tools/wine/env.sh
. tools/wine/env.sh
tools/wine/prefix.sh || exit 1
tools/wine/xvfb.sh start >/dev/null || exit 1
cleanup() {
  tools/wine/xvfb.sh stop >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
. tools/wine/env.sh

. scripts/demo/common.sh
status=0
for section in scripts/demo/wren.sh; do
  . "$section"
done
demo_wren || status=1
exit $status
