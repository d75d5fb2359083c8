#!/usr/bin/env bash
# Creates the template of the test bed's private Wine prefixes once and reuses it
# afterwards; testbed.sh copies it for each bed.
#
# A 64-bit prefix whose syswow64 holds the 32-bit system, so both builds of every control
# run in it. Mono and Gecko are never offered (no internet here) and no window asks
# anything: the script runs as root, under CI=true and without stdin. A stamp file marks a
# completed prefix together with the Wine version and the settings below; a prefix
# without it (an interrupted run) is made again, and a changed version or changed
# settings are applied to the existing one.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"
# The environment once more, on the template's prefix and HOME in place of a bed's.
export TESTBED_WINEPREFIX=$TESTBED_TEMPLATE_PREFIX TESTBED_WINEHOME=$TESTBED_TEMPLATE_HOME
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"
exec </dev/null

log() { echo "prefix: $*" >&2; }

# Registry settings of the test bed: key|value name|type|data.
settings=(
  # Played audio goes through ALSA (and so into the file sink of audio.sh), whatever
  # other drivers Wine would try first.
  'HKCU\Software\Wine\Drivers|Audio|REG_SZ|alsa'
  # Xvfb has no window manager: managed windows make every window that closes wait two
  # seconds for a withdrawal that never comes.
  'HKCU\Software\Wine\X11 Driver|Managed|REG_SZ|N'
  # A crashing test program ends at once (with a backtrace on stderr) instead of
  # waiting behind a dialog nobody sees.
  'HKCU\Software\Wine\WineDbg|ShowCrashDialog|REG_DWORD|0'
)

wine_version=$(wine --version)
wanted_stamp="$wine_version; settings $(printf '%s\n' "${settings[@]}" | md5sum | cut -c1-12)"

mkdir -p "$TESTBED_WINEHOME"
"$here/audio.sh" setup

if [[ -f $TESTBED_PREFIX_STAMP && $(cat "$TESTBED_PREFIX_STAMP") == "$wanted_stamp" ]]; then
  exit 0
fi

# Changing the prefix is done alone: end its wineserver (testbed.sh up keeps one running)
# and every Wine process of it, so the waits below see the server end.
if [[ -d $WINEPREFIX ]]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi

if [[ -d $WINEPREFIX && ! -f $TESTBED_PREFIX_STAMP ]]; then
  log "removing the unfinished prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
fi

if [[ ! -d $WINEPREFIX ]]; then
  log "creating $WINEPREFIX ($wine_version); this takes a minute the first time"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1
elif [[ $(cut -d';' -f1 "$TESTBED_PREFIX_STAMP") != "$wine_version" ]]; then
  log "updating $WINEPREFIX for $wine_version"
  wineboot -u >/dev/null 2>&1
fi
wineserver -w

for s in "${settings[@]}"; do
  IFS='|' read -r key name type data <<<"$s"
  if ! wine reg add "$key" /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1; then
    log "could not set $key\\$name"
    exit 1
  fi
done
wineserver -w

for f in system32/regsvr32.exe syswow64/regsvr32.exe system32/cscript.exe syswow64/cscript.exe; do
  if [[ ! -f $WINEPREFIX/drive_c/windows/$f ]]; then
    log "the prefix has no C:\\windows\\${f//\//\\}: is wine32:i386 installed?"
    exit 1
  fi
done

echo "$wanted_stamp" >"$TESTBED_PREFIX_STAMP"
log "ready: $WINEPREFIX"
