#!/usr/bin/env bash
# The audio sink of the test bed. There is no sound card: the private HOME gets an
# .asoundrc whose default PCM is a `file` plugin over the `null` device, so whatever Wine
# plays through its wave mapper lands, as raw PCM, in $TESTBED_AUDIO_FILE (read when the
# device is opened, so each test can point it somewhere else).
#
#   audio.sh setup   write the ALSA configuration (prefix.sh does it)
#   audio.sh check   play 8000 A-law bytes through waveOut in the 32-bit and the 64-bit
#                    Wine and verify that each produces the 16000 bytes of PCM expected
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"
exec </dev/null

setup() {
  mkdir -p "$TESTBED_WINEHOME"
  local default_file=$TESTBED_WINEHOME/audio.raw
  cat >"$TESTBED_WINEHOME/.asoundrc.new" <<ASOUND
# Written by tools/wine/audio.sh. The default PCM writes what it is given into a file
# (\$TESTBED_AUDIO_FILE, else the path below) and plays it to the null device.
pcm.!default {
  type file
  slave.pcm "null"
  format "raw"
  file {
    @func getenv
    vars [ TESTBED_AUDIO_FILE ]
    default "$default_file"
  }
}
ASOUND
  mv "$TESTBED_WINEHOME/.asoundrc.new" "$TESTBED_WINEHOME/.asoundrc"
}

# Expected PCM: the probe alternates A-law 0xAA and 0x2A, which decode to +32256 and
# -32256, i.e. the 16-bit little-endian samples 00 7e and 00 82.
check_arch() {
  local arch=$1 probe=$2
  local out=$TESTBED_WINEHOME/audio-check-$arch.raw
  rm -f "$out"
  if ! TESTBED_AUDIO_FILE=$out timeout 60 wine "$probe" wave 8000 >/dev/null; then
    echo "audio: $arch: the probe failed to play through waveOut" >&2
    return 1
  fi
  local size
  size=$(stat -c %s "$out" 2>/dev/null || echo 0)
  if [[ $size -ne 16000 ]]; then
    echo "audio: $arch: expected 16000 bytes of PCM in $out, found $size" >&2
    return 1
  fi
  local distinct
  distinct=$(od -An -v -tx1 -w4 "$out" | sort -u | tr -s ' ')
  if [[ $distinct != " 00 7e 00 82" ]]; then
    echo "audio: $arch: the PCM in $out is not the decoded probe:" >&2
    echo "$distinct" | head -5 >&2
    return 1
  fi
  echo "audio: $arch: 8000 A-law bytes played into 16000 bytes of PCM"
}

case ${1:-} in
  setup) setup ;;
  check)
    [[ -f $TESTBED_PREFIX_STAMP ]] || { echo "audio: run tools/wine/prefix.sh first" >&2; exit 1; }
    setup
    mapfile -t probes < <("$here/build_probes.sh")
    check_arch win32 "${probes[0]}"
    check_arch win64 "${probes[1]}"
    ;;
  *) echo "usage: $0 setup|check" >&2; exit 2 ;;
esac
