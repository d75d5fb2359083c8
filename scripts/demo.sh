#!/usr/bin/env bash
# The main job: sets up, builds everything and the packages (dist/), then drives the controls in the container
# host against the simulators, printing what a page would see.
set -uo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

scripts/bootstrap.sh || exit 1
scripts/build.sh || exit 1
scripts/package.sh --no-build || exit 1

tools/wine/testbed.sh up || exit 1
trap 'tools/wine/testbed.sh down >/dev/null 2>&1' EXIT
# shellcheck source=tools/wine/env.sh
. tools/wine/env.sh

. scripts/demo/common.sh
. scripts/demo/pages.sh
. scripts/demo/bridge.sh
# Each control of controls.tsv brings its part: <folder>/demo.sh defines demo_<folder>.
mapfile -t folders < <(python3 packaging/controls.py folder)
for folder in "${folders[@]}"; do
  # shellcheck source=/dev/null
  . "$folder/demo.sh"
done
status=0
# The main show: the example pages, as a page developer writes them, against the simulators.
demo_pages || status=1
for folder in "${folders[@]}"; do
  "demo_$folder" || status=1
done
demo_bridge || status=1
exit $status
