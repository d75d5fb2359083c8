#!/usr/bin/env bash
# Configures and builds the presets (native, win32, win64, and the bridge's bridge-win32
# and bridge-win64); prints warnings, and the
# tail of the log of a preset that fails. Used by test.sh and demo.sh.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build
for preset in native win32 win64 bridge-win32 bridge-win64; do
  echo "== build $preset"
  log=build/$preset.log
  if ! cmake --preset "$preset" >"$log" 2>&1 || ! cmake --build "build/$preset" -j "$jobs" >>"$log" 2>&1; then
    tail -n 60 "$log"
    echo "build of $preset failed (log: $log)"
    exit 1
  fi
  grep -E 'warning:' "$log" | sort -u | head -n 20 || true
done
