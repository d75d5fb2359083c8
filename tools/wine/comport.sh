#!/usr/bin/env bash
# Maps a COM port of the test bed's prefix to a serial device (a pty slave of a
# simulator, or a real tty): $WINEPREFIX/dosdevices/comN becomes a symlink to it, so
# \\.\COMN opens that device.
#
#   comport.sh map N /dev/pts/M
#   comport.sh unmap N
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"

usage() { echo "usage: $0 map N /dev/pts/M | unmap N   (N from 1 to 255)" >&2; exit 2; }

port_number() {
  if [[ ! $1 =~ ^[1-9][0-9]{0,2}$ ]] || (($1 > 255)); then usage; fi
  echo "$1"
}

dosdevices=$WINEPREFIX/dosdevices
[[ -d $dosdevices ]] || { echo "comport: no prefix at $WINEPREFIX: run tools/wine/prefix.sh" >&2; exit 1; }

case ${1:-} in
  map)
    [[ $# -eq 3 ]] || usage
    n=$(port_number "$2")
    target=$3
    if [[ ! -c $target ]]; then
      echo "comport: $target is not a character device" >&2
      exit 1
    fi
    ln -sfn "$target" "$dosdevices/com$n"
    ;;
  unmap)
    [[ $# -eq 2 ]] || usage
    n=$(port_number "$2")
    link=$dosdevices/com$n
    if [[ -e $link && ! -L $link ]]; then
      echo "comport: $link is not a symlink; left alone" >&2
      exit 1
    fi
    rm -f "$link"
    ;;
  *) usage ;;
esac
