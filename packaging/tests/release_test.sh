#!/usr/bin/env bash
# Two releases made by scripts/release.sh in a copy of the tree (the tree's own ledger is
# not touched): release A from the tree as it is, then a change to the bytes of Wren alone
# (wren-caption-colour.patch: its caption's colour), release B. Each control's number must
# rise from A to B exactly where the bytes changed, and B's packages (scripts/package.sh)
# must agree with each DLL's version resource: the INF in the CAB, the MSI's File table,
# the example pages and docs, in both architectures. A release that is made already, and
# one without its CHANGELOG.md section, are refused with the ledger left as it was; a dry
# run after B finds nothing changed and writes nothing.
#
# release_test.sh   (from the source tree; builds the copy's win32 and win64 itself)
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
exec </dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
jobs=${RELEASE_TEST_JOBS:-4}

scratch=$PWD/build/release-test
rm -rf "$scratch" && mkdir -p "$scratch/tree"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$scratch/tree" \
  || { echo "FAIL: copying the tree"; exit 1; }
cd "$scratch/tree" || exit 1
ledger() { python3 packaging/release_ledger.py "$@"; }

# A is the tree's suite version when nothing is released yet, else the next one; B the
# one after A. The copy's CHANGELOG.md gets a section for each that it lacks.
next_patch() { local v=$1; echo "${v%.*}.$((${v##*.} + 1))"; }
last=$(ledger releases | tail -n 1)
if [[ -z $last ]]; then
  a=$(sed -n 's/^set(SUITE_VERSION \([^)]*\))$/\1/p' cmake/suite_version.cmake)
else
  a=$(next_patch "$last")
fi
b=$(next_patch "$a")
for v in "$a" "$b"; do
  grep -qx "## $v" CHANGELOG.md || printf '\n## %s\n\nA release made by the release test.\n' "$v" >>CHANGELOG.md
done

release() {
  local v=$1
  if scripts/release.sh --jobs "$jobs" "$v" >"$scratch/release-$v.log" 2>&1; then
    pass "scripts/release.sh $v"
  else
    tail -n 40 "$scratch/release-$v.log"
    echo "FAIL: scripts/release.sh $v"
    exit 1
  fi
}
# number <release> <control>: the control's file version in that release, a,b,c,d.
number() { ledger current --release "$1" | awk -F '\t' -v c="$2" '$1 == c {print $2}'; }
mapfile -t names < <(python3 packaging/controls.py name)
starting=$(ledger current)

# -- release A: the tree as it is
release "$a"
if [[ -z $last ]]; then
  if [[ $(ledger current) == "$starting" ]]; then pass "the first release keeps the starting numbers"
  else fail "the first release changed the starting numbers: $(ledger current | tr '\n' ' ')"; fi
fi
[[ $(sed -n 's/^set(SUITE_VERSION \([^)]*\))$/\1/p' cmake/suite_version.cmake) == "$a" ]] \
  || fail "cmake/suite_version.cmake does not set $a"

# -- refused: a release made already, a release without its CHANGELOG.md section
cp releases.tsv "$scratch/ledger-a.tsv"
scripts/release.sh --jobs "$jobs" "$a" >"$scratch/again.log" 2>&1 && fail "releasing $a again was not refused"
grep -q "released already" "$scratch/again.log" || fail "releasing $a again: $(tail -n 1 "$scratch/again.log")"
c=$(next_patch "$b")
scripts/release.sh --jobs "$jobs" "$c" >"$scratch/no-notes.log" 2>&1 && fail "$c without a CHANGELOG.md section was not refused"
grep -q "## $c" "$scratch/no-notes.log" || fail "$c without notes: $(tail -n 1 "$scratch/no-notes.log")"
if cmp -s releases.tsv "$scratch/ledger-a.tsv"; then pass "refused releases leave the ledger as it was"
else fail "a refused release changed releases.tsv"; fi

# -- release B: Wren's bytes changed, nothing else. The build folders go first, so that
# the build as A over again starts from nothing: the unchanged controls must come out
# byte for byte as A recorded them.
rm -rf build/win32 build/win64
patch -s -p1 <packaging/tests/wren-caption-colour.patch || { echo "FAIL: the patch does not apply"; exit 1; }
release "$b"
for name in "${names[@]}"; do
  before=$(number "$a" "$name") after=$(number "$b" "$name")
  if [[ $name == Wren ]]; then
    want=${before%,*},$((${before##*,} + 1))
  else
    want=$before
  fi
  if [[ $after == "$want" ]]; then pass "$name: $before in $a, $after in $b"
  else fail "$name: $before in $a, $after in $b; expected $want"; fi
done
grep -q "changed since $a: Wren\$" "$scratch/release-$b.log" || fail "release $b did not find Wren alone changed"

# -- a dry run after B: nothing changed since, nothing written, the build folders at B
cp releases.tsv "$scratch/ledger-b.tsv"
if scripts/release.sh --dry-run --jobs "$jobs" "$c" >"$scratch/dry-run.log" 2>&1; then
  grep -q "changed since $b: none\$" "$scratch/dry-run.log" || fail "the dry run after $b: $(grep changed "$scratch/dry-run.log")"
  cmp -s releases.tsv "$scratch/ledger-b.tsv" || fail "the dry run changed releases.tsv"
  grep -qx 'RELEASE_AS:STRING=' build/win32/CMakeCache.txt || fail "the dry run left build/win32 as another release"
else
  tail -n 20 "$scratch/dry-run.log"; fail "scripts/release.sh --dry-run $c"
fi

# -- B's packages agree with each DLL's version resource. The packages carry the bridge,
# which is no part of the ledger: its presets are built as they are.
for preset in bridge-win32 bridge-win64; do
  if ! { cmake --preset "$preset" && cmake --build "build/$preset" -j "$jobs"; } >"$scratch/build-$preset.log" 2>&1; then
    tail -n 40 "$scratch/build-$preset.log"
    echo "FAIL: the $preset build"
    exit 1
  fi
done
if ! scripts/package.sh --no-build --out "$scratch/dist" --work "$scratch/work" >"$scratch/package.log" 2>&1; then
  tail -n 40 "$scratch/package.log"
  echo "FAIL: scripts/package.sh for $b"
  exit 1
fi
dist=$scratch/dist
for arch in x86 x64; do
  msi=$dist/DeviceControls-$b-$arch.msi
  [[ -f $msi ]] || { fail "no $(basename "$msi")"; continue; }
  file_table=$(msiinfo export "$msi" File | tr -d '\r')
  for name in "${names[@]}"; do
    want=$(number "$b" "$name") dll=$dist/$arch/$name.ocx
    carried=$(python3 packaging/pe_version.py "$dll")
    [[ $carried == "$want" ]] || fail "$arch: $name.ocx carries $carried, the ledger gives $want"
    [[ $(python3 packaging/pe_version.py "$dll" SuiteVersion) == "$b" ]] || fail "$arch: $name.ocx is not of suite version $b"
    text=$(python3 packaging/pe_version.py "$dll" FileVersion)
    if [[ $name == Wren ]]; then
      [[ $text == "${want//,/.}" ]] || fail "$arch: Wren.ocx's FileVersion string is '$text', not ${want//,/.}"
    fi
    rm -rf "$scratch/cab" && mkdir -p "$scratch/cab"
    gcab -x -C "$scratch/cab" "$dist/$arch/cab/$name.cab" >/dev/null 2>&1 || fail "$arch: $name.cab does not unpack"
    grep -qx "FileVersion=$want" <(tr -d '\r' <"$scratch/cab/$name.inf") \
      || fail "$arch: the INF in $name.cab does not give FileVersion=$want"
    cmp -s "$scratch/cab/$name.ocx" "$dll" || fail "$arch: $name.cab holds another $name.ocx"
    in_msi=$(awk -F '\t' -v f="$name.ocx" '$1 == f {print $5}' <<<"$file_table")
    [[ $in_msi == "${want//,/.}" ]] || fail "$arch: the MSI's File table gives $name.ocx '$in_msi', not ${want//,/.}"
  done
done
for name in "${names[@]}"; do
  want=$(number "$b" "$name") lower=${name,,}
  for page in examples/$lower.html docs/$lower.md; do
    grep -q "codebase=\"$name.cab#version=$want\"" "$dist/$page" || fail "$b's $page does not name $name.cab#version=$want"
  done
done
if ledger check --root "$dist"; then pass "the release's pages and docs agree with the ledger"
else fail "the release's pages and docs disagree with the ledger"; fi
[[ $failures -eq 0 ]] && pass "releases $a and $b" || echo "$failures failure(s)"

[[ $failures -eq 0 ]]
