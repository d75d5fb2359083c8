#!/usr/bin/env bash
# Makes a release of the suite: gives it its suite version and each control the file
# version it is to carry, in the release ledger (releases.tsv), and builds it.
#
# scripts/release.sh [--dry-run] [--jobs <n>] <suite version a.b.c>
#
#  1. CHANGELOG.md must have a section "## <version>" (the release notes are made from it;
#     not for --dry-run), and the version must be above the last release's.
#  2. The tree is built as the last release over again (its suite version and numbers,
#     cmake -DRELEASE_AS=<last>), and each DLL compared with the hash the ledger recorded:
#     a control whose DLL differs in either architecture has changed. (The builds are
#     byte-reproducible, so an unchanged control makes the same bytes.)
#  3. The new release's rows go into the ledger: every control at its number, the fourth
#     field one up for each changed control; the first release keeps the starting numbers.
#     cmake/suite_version.cmake gets the new suite version, the example pages and docs
#     the new numbers in their codebase="<Name>.cab#version=a,b,c,d".
#  4. The tree is built as the new release (build/win32, build/win64), each DLL checked to
#     carry its row's number, and the DLLs' hashes recorded in the ledger.
# Then scripts/package.sh --no-build [--sign ...] makes the packages of the release, and
# the changes (releases.tsv, cmake/suite_version.cmake, examples/, docs/) are committed.
# --dry-run stops after step 2 and only says which numbers would rise. A run that fails
# leaves those files as they were.
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

dry_run=0 jobs=$(nproc 2>/dev/null || echo 2) version=
usage() { echo "usage: $0 [--dry-run] [--jobs <n>] <suite version a.b.c>" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
  case $1 in
    --dry-run) dry_run=1; shift ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    -*) usage ;;
    *) [[ -z $version ]] || usage; version=$1; shift ;;
  esac
done
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || usage

log() { echo "release: $*"; }
ledger() { python3 packaging/release_ledger.py "$@"; }
fail() { echo "release: $*" >&2; exit 1; }

ledger check
mapfile -t made < <(ledger releases)
previous=${made[-1]:-}
for r in "${made[@]}"; do
  [[ $r != "$version" ]] || fail "$version is released already (releases.tsv)"
done
if [[ -n $previous ]] && ! python3 - "$previous" "$version" <<'EOF'
import sys
older, newer = (tuple(int(n) for n in v.split('.')) for v in sys.argv[1:])
sys.exit(0 if newer > older else 1)
EOF
then
  fail "$version is not above the last release, $previous"
fi
work=$(mktemp -d)
notes=$work/notes.md saved=$work/saved.tar
# On failure: the release files as they were (once saved), and the build folders back at
# the ledger's current numbers.
finish() {
  local status=$? preset
  if [[ $status -ne 0 ]]; then
    if [[ -f $saved ]]; then
      tar -xf "$saved"
      echo "release: failed; releases.tsv, cmake/suite_version.cmake and the pages are as they were" >&2
    fi
    for preset in win32 win64; do
      [[ ! -f build/$preset/CMakeCache.txt ]] || cmake --preset "$preset" -DRELEASE_AS= >/dev/null 2>&1 || true
    done
  fi
  rm -rf "$work"
}
trap finish EXIT
[[ $dry_run -eq 1 ]] || python3 packaging/release_notes.py --changelog CHANGELOG.md --version "$version" --out "$notes" \
  || fail "write the section \"## $version\" of CHANGELOG.md first"

declare -A build_dir=([x86]=build/win32 [x64]=build/win64)
# build_as <release or empty>: configures and builds both presets as that release (empty:
# the ledger's current numbers), and lists the controls' DLLs in $work/built.
build_as() {
  local as=$1 arch preset name dll folder
  : >"$work/built"
  for arch in x86 x64; do
    preset=${build_dir[$arch]#build/}
    log "building $preset${as:+ as release $as}"
    if ! cmake --preset "$preset" -DRELEASE_AS="$as" >"$work/build-$preset.log" 2>&1 \
       || ! cmake --build "${build_dir[$arch]}" -j "$jobs" >>"$work/build-$preset.log" 2>&1; then
      tail -n 40 "$work/build-$preset.log" >&2
      fail "the $preset build${as:+ as release $as} failed"
    fi
    while IFS=$'\t' read -r name dll folder; do
      printf '%s\t%s\t%s\n' "$name" "$arch" "${build_dir[$arch]}/$folder/$dll" >>"$work/built"
    done < <(python3 packaging/controls.py --platform "$preset" name dll build_folder)
  done
}

changed=()
if [[ -n $previous ]]; then
  build_as "$previous"
  mapfile -t changed < <(ledger changed --release "$previous" --built "$work/built")
  log "changed since $previous: ${changed[*]:-none}"
else
  log "the first release: every control keeps its starting number"
fi
if [[ $dry_run -eq 1 ]]; then
  # The build folders go back to the current numbers.
  for preset in win32 win64; do cmake --preset "$preset" -DRELEASE_AS= >/dev/null; done
  ledger current | while IFS=$'\t' read -r name number; do
    next=$number
    for c in "${changed[@]}"; do
      [[ $c != "$name" ]] || next=${number%,*},$((${number##*,} + 1))
    done
    log "$name: $number -> $next"
  done
  exit 0
fi

# From here on a failure puts the tree's release files back as they were.
tar -cf "$saved" releases.tsv cmake/suite_version.cmake examples/*.html docs/*.md
ledger append --release "$version" --raise "${changed[@]}"
grep -c '^set(SUITE_VERSION [^)]*)$' cmake/suite_version.cmake | grep -qx 1 \
  || fail "cmake/suite_version.cmake has no single set(SUITE_VERSION ...) line"
sed -i "s/^set(SUITE_VERSION [^)]*)$/set(SUITE_VERSION $version)/" cmake/suite_version.cmake
ledger pages --write --pending "$version"

build_as ""
ledger record --release "$version" --built "$work/built"
ledger check
ledger current | while IFS=$'\t' read -r name number; do log "$name ${number//,/.}"; done
log "suite version $version: releases.tsv, cmake/suite_version.cmake, examples/ and docs/ are updated;"
log "make the packages with scripts/package.sh --no-build [--sign ...] and commit the release"
