# shellcheck shell=bash
# The environment of the Wine test bed. Source it (". tools/wine/env.sh") before running
# Wine, or run a command under it with tools/wine/run.sh. Everything stays under the build
# tree: a private prefix, a private HOME (which holds the ALSA configuration that sends
# played audio into a file) and the display of the test bed's own Xvfb. A person's
# ~/.wine, ~/.asoundrc and desktop are never touched.
#
# The test bed is a pool of beds (testbed.sh up prepares them), so that tests run side
# by side: bed K has a prefix copied from one template, a HOME, an Xvfb, a wineserver and
# a desktop of its own. The bed is the one ctest handed the test (given the beds' resource
# file, as tools/wine/ctest-beds.sh gives it: "id:K,slots:1" in
# CTEST_RESOURCE_GROUP_0_WINEBED), else TESTBED_BED, else bed 0.
#
# Overrides (all optional):
#   TESTBED_BUILD_DIR   build tree            (default <source>/build)
#   TESTBED_BED         the bed, when ctest did not hand one (default 0)
#   TESTBED_WINEPREFIX  the prefix            (default $TESTBED_BUILD_DIR/wine-beds/K/wineprefix)
#   TESTBED_WINEHOME    HOME of Wine          (default $TESTBED_BUILD_DIR/wine-beds/K/winehome)
#   TESTBED_DISPLAY     X display to use      (default: the one xvfb.sh start recorded)
#   TESTBED_AUDIO_FILE  where played PCM goes (default $TESTBED_WINEHOME/audio.raw)
#   TESTBED_LANG        locale of Wine        (default en_US.UTF-8, ANSI code page 1252;
#                                              zh_CN.UTF-8 gives 936)
#   WINEDEBUG           kept when already set (default -all; +debugstr shows
#                                              OutputDebugStringA lines on stderr)

_testbed_wine_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export TESTBED_SOURCE_DIR=${TESTBED_SOURCE_DIR:-$(cd "$_testbed_wine_dir/../.." && pwd)}
export TESTBED_BUILD_DIR=${TESTBED_BUILD_DIR:-$TESTBED_SOURCE_DIR/build}
unset _testbed_wine_dir

# The template every bed's prefix is copied from (prefix.sh makes it), and the pool.
export TESTBED_TEMPLATE_PREFIX=$TESTBED_BUILD_DIR/wineprefix
export TESTBED_TEMPLATE_HOME=$TESTBED_BUILD_DIR/winehome
export TESTBED_BEDS_DIR=$TESTBED_BUILD_DIR/wine-beds
# The ctest resource file of the beds that testbed.sh up prepared.
export TESTBED_BEDS_FILE=$TESTBED_BEDS_DIR/resources.json

if [[ ${CTEST_RESOURCE_GROUP_0_WINEBED:-} =~ (^|,)id:([0-9]+)(,|$) ]]; then
  TESTBED_BED=${BASH_REMATCH[2]}
fi
export TESTBED_BED=${TESTBED_BED:-0}

# Sets a variable to the bed's value unless it holds a value of its own. A value that an
# earlier sourcing derived (a parent's, perhaps on another bed) is derived again; one a
# person or a script set stays. The marker _TESTBED_DERIVED_<name> tells them apart.
_testbed_derive() {
  local marker=_TESTBED_DERIVED_$1
  if [[ -z ${!1:-} || ${!1} == "${!marker:-}" ]]; then
    export "$1=$2" "$marker=$2"
  fi
}
_testbed_derive TESTBED_WINEPREFIX "$TESTBED_BEDS_DIR/$TESTBED_BED/wineprefix"
_testbed_derive TESTBED_WINEHOME "$TESTBED_BEDS_DIR/$TESTBED_BED/winehome"
_testbed_derive TESTBED_AUDIO_FILE "$TESTBED_WINEHOME/audio.raw"
unset -f _testbed_derive

# Files the scripts keep about the state of the test bed.
export TESTBED_PREFIX_STAMP=$TESTBED_WINEPREFIX/.testbed-ready
export TESTBED_XVFB_RECORD=$TESTBED_WINEHOME/xvfb.display

# The person's HOME is kept for tools that need it; Wine gets its own.
if [[ -z ${TESTBED_USER_HOME:-} ]]; then
  export TESTBED_USER_HOME=${HOME:-}
fi
export HOME=$TESTBED_WINEHOME
export XDG_CONFIG_HOME=$TESTBED_WINEHOME/.config
export XDG_DATA_HOME=$TESTBED_WINEHOME/.local/share
export XDG_CACHE_HOME=$TESTBED_WINEHOME/.cache

export WINEPREFIX=$TESTBED_WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers (the machine has no internet), no menu entries or file
# associations written into the private HOME.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

export LANG=${TESTBED_LANG:-en_US.UTF-8}
unset LC_ALL

# Only the test bed's display: a window must never open on a person's desktop.
if [[ -n ${TESTBED_DISPLAY:-} ]]; then
  export DISPLAY=$TESTBED_DISPLAY
elif [[ -s $TESTBED_XVFB_RECORD ]]; then
  DISPLAY=$(head -n 1 "$TESTBED_XVFB_RECORD")
  export DISPLAY
else
  unset DISPLAY
fi
unset WAYLAND_DISPLAY
