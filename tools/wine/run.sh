#!/usr/bin/env bash
# Runs one command in the environment of the Wine test bed, for example
#   tools/wine/run.sh wine C:\\windows\\syswow64\\cscript.exe //nologo Z:\\tmp\\t.js
#   WINEDEBUG=+debugstr tools/wine/run.sh wine build/win32/tools/host/host.exe s.txt
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi
# shellcheck source=tools/wine/env.sh
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
exec "$@"
