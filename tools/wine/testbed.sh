#!/usr/bin/env bash
# Brings the whole Wine test bed up and down, for scripts/test.sh and for people:
#
#   testbed.sh up      the prefix (created once), the Xvfb display, a wineserver that stays
#                      between the test programs (so each Wine start is quick) and the
#                      prefix's desktop, started once and up before any test (desktop.sh)
#   testbed.sh down    stops that wineserver (and every Wine process of the prefix) and Xvfb
#   testbed.sh status  what is prepared and running
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec </dev/null

case ${1:-} in
  up)
    "$here/prefix.sh"
    "$here/xvfb.sh" start >/dev/null
    # Source env.sh only now, so DISPLAY is the one just recorded.
    # shellcheck source=tools/wine/env.sh
    . "$here/env.sh"
    wineserver -p >/dev/null 2>&1 || true  # already running for this prefix: keep it
    wine cmd /c exit >/dev/null 2>&1  # start the prefix's services once
    "$here/desktop.sh" start
    echo "testbed: up (prefix $WINEPREFIX, display $DISPLAY)"
    ;;
  down)
    # shellcheck source=tools/wine/env.sh
    . "$here/env.sh"
    "$here/desktop.sh" stop
    if [[ -d $WINEPREFIX ]]; then
      wineserver -k 2>/dev/null || true
      wineserver -w 2>/dev/null || true
    fi
    "$here/xvfb.sh" stop
    echo "testbed: down"
    ;;
  status)
    # shellcheck source=tools/wine/env.sh
    . "$here/env.sh"
    [[ -f $TESTBED_PREFIX_STAMP ]] && echo "prefix: $WINEPREFIX" || echo "prefix: not prepared"
    "$here/xvfb.sh" status 2>&1 | sed 's/^/xvfb: /'
    "$here/desktop.sh" status 2>&1 | sed 's/^/desktop: /'
    ;;
  *) echo "usage: $0 up|down|status" >&2; exit 2 ;;
esac
