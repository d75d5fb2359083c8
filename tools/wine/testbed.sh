#!/usr/bin/env bash
# Brings the Wine test bed up and down, for scripts/test.sh and for people. The test bed
# is a pool of beds, so that integration tests run side by side; each bed has its own
# prefix (a copy of one template), HOME (with its own audio file), Xvfb display,
# wineserver and desktop. ctest hands each test one bed through the resource file that
# `up` writes; env.sh picks that bed.
#
#   testbed.sh up      the template prefix (created once, prefix.sh), and for each bed a
#                      copy of it (made again when the template changed), its Xvfb, a
#                      wineserver that stays between the test programs (so each Wine start
#                      is quick) and its desktop, up before any test (desktop.sh); then
#                      the resource file for ctest ($TESTBED_BEDS_FILE)
#   testbed.sh down    stops every bed's wineserver (and every Wine process of its
#                      prefix), desktop and Xvfb
#   testbed.sh status  what is prepared and running, bed by bed
#
# TESTBED_BEDS=N sets the number of beds (default: the number of processors, at most 8).
# TESTBED_DISPLAY=:N puts every bed on that one display (started here when free).
# The bed functions below run in in_bed's subshell, on the variables it set there.
# shellcheck disable=SC2031
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec </dev/null
# shellcheck source=tools/wine/env.sh
. "$here/env.sh"

log() { echo "testbed: $*" >&2; }

bed_count() {
  local n=${TESTBED_BEDS:-}
  if [[ -z $n ]]; then
    n=$(nproc 2>/dev/null || echo 1)
    if ((n > 8)); then n=8; fi
  fi
  if ! [[ $n =~ ^[0-9]+$ ]] || ((n < 1)); then
    log "TESTBED_BEDS must be a number of at least 1, not '$n'"
    exit 2
  fi
  echo "$n"
}

# The beds that exist on disk, whatever their number was when they were made.
existing_beds() {
  local dir
  for dir in "$TESTBED_BEDS_DIR"/*/; do
    dir=${dir%/}
    if [[ -d $dir && ${dir##*/} =~ ^[0-9]+$ ]]; then echo "${dir##*/}"; fi
  done | sort -n
}

# in_bed K <command...>: runs the command in bed K's environment (a fresh sourcing of
# env.sh derives that bed's prefix, HOME and display).
in_bed() {
  local k=$1; shift
  (
    # The beds' places are fixed: no prefix or HOME given from outside applies here.
    unset CTEST_RESOURCE_GROUP_0_WINEBED TESTBED_WINEPREFIX TESTBED_WINEHOME TESTBED_AUDIO_FILE
    export TESTBED_BED=$k
    # shellcheck source=tools/wine/env.sh
    . "$here/env.sh"
    "$@"
  )
}

# Stops what runs in the current environment's bed: desktop, wineserver, Xvfb.
stop_bed() {
  "$here/desktop.sh" stop
  if [[ -d $WINEPREFIX ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  if [[ -z ${TESTBED_DISPLAY:-} ]]; then "$here/xvfb.sh" stop; fi
}

# Makes the bed's prefix a copy of the template unless it is one of the template as it is
# now (the same stamp), and writes the ALSA configuration of its HOME.
copy_template() {
  if [[ -f $TESTBED_PREFIX_STAMP ]] &&
     cmp -s "$TESTBED_PREFIX_STAMP" "$TESTBED_TEMPLATE_PREFIX/.testbed-ready"; then
    :
  else
    stop_bed
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    # The stamp comes last: an interrupted copy is made again.
    cp -a "$TESTBED_TEMPLATE_PREFIX" "$WINEPREFIX.new"
    rm -f "$WINEPREFIX.new/.testbed-ready"
    # The user's folders (Desktop, Documents...) are links into the template's HOME:
    # each bed's go to its own.
    local link target
    while IFS= read -r -d '' link; do
      target=$(readlink "$link")
      ln -sfn "$TESTBED_WINEHOME${target#"$TESTBED_TEMPLATE_HOME"}" "$link"
    done < <(find "$WINEPREFIX.new" -type l -lname "$TESTBED_TEMPLATE_HOME*" -print0)
    mv "$WINEPREFIX.new" "$WINEPREFIX"
    cp "$TESTBED_TEMPLATE_PREFIX/.testbed-ready" "$TESTBED_PREFIX_STAMP"
  fi
  "$here/audio.sh" setup
}

# The bed's wineserver, the prefix's services and the desktop.
start_wine() {
  wineserver -p >/dev/null 2>&1 || true  # already running for this prefix: keep it
  wine cmd /c exit >/dev/null 2>&1  # start the prefix's services once
  "$here/desktop.sh" start
}

# One bed for each id, slots 1: a test that asks for "winebed:1" gets a bed of its own.
write_resource_spec() {
  local n=$1 k ids=()
  for ((k = 0; k < n; k++)); do ids+=("{\"id\": \"$k\", \"slots\": 1}"); done
  local joined
  joined=$(printf ',\n      %s' "${ids[@]}")
  mkdir -p "$TESTBED_BEDS_DIR"
  cat >"$TESTBED_BEDS_FILE.new" <<JSON
{
  "version": {"major": 1, "minor": 0},
  "local": [{
    "winebed": [${joined:1}
    ]
  }]
}
JSON
  mv "$TESTBED_BEDS_FILE.new" "$TESTBED_BEDS_FILE"
}

up() {
  local n k
  n=$(bed_count)
  "$here/prefix.sh"
  # Beds beyond the pool's size are left as they are (a run may be using them) and out
  # of that file; down stops them.
  for ((k = 0; k < n; k++)); do in_bed "$k" copy_template; done
  # The displays one after another (each takes the first free one); the rest side by
  # side, as a Wine start takes seconds.
  if [[ -n ${TESTBED_DISPLAY:-} ]]; then
    in_bed 0 "$here/xvfb.sh" start >/dev/null
  else
    for ((k = 0; k < n; k++)); do in_bed "$k" "$here/xvfb.sh" start >/dev/null; done
  fi
  local pids=() failed=0
  for ((k = 0; k < n; k++)); do
    in_bed "$k" start_wine &
    pids+=($!)
  done
  for k in "${!pids[@]}"; do
    if ! wait "${pids[$k]}"; then
      log "bed $k did not come up"
      failed=1
    fi
  done
  ((failed == 0)) || exit 1
  write_resource_spec "$n"
  echo "testbed: up ($n bed(s) under $TESTBED_BEDS_DIR, resource file $TESTBED_BEDS_FILE)"
}

down() {
  local k
  for k in $(existing_beds); do in_bed "$k" stop_bed; done
  # The template's, should a program have been left running in it.
  (
    export TESTBED_WINEPREFIX=$TESTBED_TEMPLATE_PREFIX TESTBED_WINEHOME=$TESTBED_TEMPLATE_HOME
    # shellcheck source=tools/wine/env.sh
    . "$here/env.sh"
    stop_bed
  )
  if [[ -n ${TESTBED_DISPLAY:-} ]]; then in_bed 0 "$here/xvfb.sh" stop; fi
  rm -f "$TESTBED_BEDS_FILE"
  echo "testbed: down"
}

bed_status() {
  local k=$1 prefix xvfb desktop
  [[ -f $TESTBED_PREFIX_STAMP ]] && prefix=$WINEPREFIX || prefix="not prepared"
  if [[ -n ${TESTBED_DISPLAY:-} ]]; then
    xvfb="$TESTBED_DISPLAY (shared)"
  else
    xvfb=$("$here/xvfb.sh" status 2>&1) || true
    xvfb=${xvfb#xvfb: }
  fi
  desktop=$("$here/desktop.sh" status 2>&1) || true
  echo "bed $k: prefix $prefix; xvfb $xvfb; desktop $desktop"
}

status() {
  [[ -f $TESTBED_TEMPLATE_PREFIX/.testbed-ready ]] &&
    echo "template: $TESTBED_TEMPLATE_PREFIX" || echo "template: not prepared"
  local k any=
  for k in $(existing_beds); do in_bed "$k" bed_status "$k"; any=1; done
  [[ -n $any ]] || echo "beds: none"
  [[ -f $TESTBED_BEDS_FILE ]] &&
    echo "resource file: $TESTBED_BEDS_FILE" || echo "resource file: none (not up)"
}

case ${1:-} in
  up) up ;;
  down) down ;;
  status) status ;;
  *) echo "usage: $0 up|down|status" >&2; exit 2 ;;
esac
