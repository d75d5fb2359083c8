#!/usr/bin/env bash
# Builds the test bed's probe program (probe.c) for both architectures, when it is
# missing or older than its source, and prints where they are:
#   <build>/testbed-probes/win32/probe.exe
#   <build>/testbed-probes/win64/probe.exe
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"

build() {
  local arch=$1 cc=$2
  local dir=$TESTBED_BUILD_DIR/testbed-probes/$arch
  local exe=$dir/probe.exe
  mkdir -p "$dir"
  if [[ ! -f $exe || $here/probe.c -nt $exe ]]; then
    # Static run time, so the probe needs no DLL from the compiler. Tests on other beds
    # may build it at the same moment: each into a file of its own, renamed into place.
    "$cc" -O2 -Wall -Wextra -static -o "$exe.tmp.$$" "$here/probe.c" -lwinmm
    mv "$exe.tmp.$$" "$exe"
  fi
  echo "$exe"
}

build win32 i686-w64-mingw32-gcc
build win64 x86_64-w64-mingw32-gcc
