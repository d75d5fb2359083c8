#!/usr/bin/env bash
# Builds what administrators and page developers receive, into dist/ (or --out):
#   dist/x86/, dist/x64/          the controls of controls.tsv (by their platforms), and
#                                 devicebridge.exe of the arch with the files its
#                                 --examples serves beside it (examples/bridge/, bridge/client/)
#   dist/<arch>/cab/<Name>.cab    the control and its INF, for an <object codebase=...>
#   dist/DeviceControls-<version>-<arch>.msi   per-machine installer of all controls and
#                                 the bridge of that arch
#   dist/docs/, dist/examples/    the controls' references and example pages
#   dist/LICENSE, dist/RELEASE-NOTES.md (this version's CHANGELOG.md entry), dist/SHA256SUMS
#   dist/testkit/<arch>/          libraries that only stand in for a workstation's own,
#                                 for tests; never part of a deployment
# Everything is built in a new folder beside the old dist/, which replaces it only once
# every step (signing and time-stamping included) has succeeded: a failed run leaves the
# previous dist/ as it was.
# The installers write the COM registration from their tables; the rows are harvested
# from what each control's own DllRegisterServer writes in a clean Wine prefix. The DLLs
# must carry the file versions of the release ledger (releases.tsv; scripts/release.sh
# makes a release), and the INFs and the MSIs' File tables take them from the DLLs.
#
# scripts/package.sh [--sign <file.pfx> [--password-file <file>] [--timestamp <url>]]
#                    [--out <folder>] [--work <folder>] [--no-build]
# --no-build takes the products of the presets as they are: win32, win64 and the bridge's
# bridge-win32, bridge-win64.
# --work is where the intermediate files go (default build/package): the harvested rows
# (harvest-<arch>.json), the .wxs sources, the harvest's Wine prefix.
# Without --sign everything is built unsigned, and the script says so. --timestamp adds an
# RFC 3161 time stamp from that authority to every signature (default: $PACKAGE_TIMESTAMP_URL
# when signing); a time stamp that cannot be had fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

out=dist work=build/package sign= password_file= timestamp= build=1
usage() { echo "usage: $0 [--sign <pfx> [--password-file <file>] [--timestamp <url>]] [--out <folder>] [--work <folder>] [--no-build]" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
  case $1 in
    --sign) sign=${2:?}; shift 2 ;;
    --password-file) password_file=${2:?}; shift 2 ;;
    --timestamp) timestamp=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --work) work=${2:?}; shift 2 ;;
    --no-build) build=0; shift ;;
    *) usage ;;
  esac
done
[[ -n $sign || ( -z $password_file && -z $timestamp ) ]] || { echo "package: --password-file and --timestamp need --sign" >&2; exit 2; }
[[ -z $sign || -r $sign ]] || { echo "package: cannot read the certificate $sign" >&2; exit 2; }
[[ -z $password_file || -r $password_file ]] || { echo "package: cannot read the password file $password_file" >&2; exit 2; }
[[ -z $sign || -n $timestamp ]] || timestamp=${PACKAGE_TIMESTAMP_URL:-}

log() { echo "package: $*"; }
for tool in python3 wine wineserver wixl msibuild msiinfo gcab ${sign:+osslsigncode}; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
done

[[ $build -eq 0 ]] || scripts/build.sh
version=$(cat build/win32/suite_version.txt)
# The work folder is emptied first, so it must be one this script made.
if [[ -d $work && -n $(ls -A "$work") && ! -f $work/.package-work ]]; then
  echo "package: $work is not empty and not a work folder of this script" >&2; exit 2
fi
rm -rf "$work" && mkdir -p "$work" && touch "$work/.package-work" && work=$(cd "$work" && pwd)

declare -A build_dir=([x86]=build/win32 [x64]=build/win64)
# devicebridge.exe of each arch, with the files it serves beside it
declare -A bridge_dir=([x86]=build/bridge-win32/bridge/win [x64]=build/bridge-win64/bridge/win)
for arch in x86 x64; do
  for f in devicebridge.exe examples/bridge bridge/client; do
    [[ -e ${bridge_dir[$arch]}/$f ]] || { echo "package: ${bridge_dir[$arch]}/$f is missing (build the bridge-${build_dir[$arch]#build/} preset)" >&2; exit 1; }
  done
done
# The file versions are the release ledger's (releases.tsv): each DLL must carry its
# control's number, and the pages and docs that go out name the same in their codebase.
python3 packaging/release_ledger.py check
for arch in x86 x64; do
  if grep -q '^RELEASE_AS:STRING=.' "${build_dir[$arch]}/CMakeCache.txt" 2>/dev/null; then
    echo "package: ${build_dir[$arch]} builds an earlier release over again (RELEASE_AS); configure it with -DRELEASE_AS= first" >&2
    exit 1
  fi
done
for arch in x86 x64; do
  python3 packaging/controls.py --platform "${build_dir[$arch]#build/}" name dll build_folder |
    while IFS=$'\t' read -r name dll folder; do
      printf '%s\t%s\t%s\n' "$name" "$arch" "${build_dir[$arch]}/$folder/$dll"
    done
done >"$work/built"
python3 packaging/release_ledger.py verify --built "$work/built" \
  || { echo "package: the build does not carry the release ledger's file versions (build again)" >&2; exit 1; }

# The output folder is replaced whole, so an existing one may hold only what this script
# makes (and what its earlier layouts made).
dist_entries=(x86 x64 testkit docs examples LICENSE RELEASE-NOTES.md SHA256SUMS 'DeviceControls-*.msi')
if [[ -d $out ]]; then
  for entry in "$out"/* "$out"/.[!.]*; do
    [[ -e $entry ]] || continue
    known=0
    for pattern in "${dist_entries[@]}"; do
      # shellcheck disable=SC2053 # the table holds glob patterns
      [[ $(basename "$entry") == $pattern ]] && known=1
    done
    [[ $known -eq 1 ]] || { echo "package: $out holds $(basename "$entry"), which this script does not make; not replacing it" >&2; exit 2; }
  done
fi
mkdir -p "$(dirname "$out")"
final=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
# The new folder is a sibling of the final one, so that moving it into place is a rename.
out=$(mktemp -d "$(dirname "$final")/.$(basename "$final").new.XXXXXX")
chmod 755 "$out"
trap 'rm -rf "$out"' EXIT

# sign_file <file>: signs in place (Authenticode for DLL, MSI and CAB alike).
sign_file() {
  local file=$1 tmp=$1.signing
  local args=(sign -pkcs12 "$sign" -n "Device Controls" -in "$file" -out "$tmp")
  [[ -z $password_file ]] || args+=(-readpass "$password_file")
  [[ -z $timestamp ]] || args+=(-ts "$timestamp")
  if ! osslsigncode "${args[@]}" >"$work/sign.log" 2>&1; then
    cat "$work/sign.log" >&2
    echo "package: signing $file failed" >&2
    exit 1
  fi
  mv "$tmp" "$file"
}

# The registration is harvested in a prefix of its own, made fresh for every run so
# that nothing registered before can hide in it.
export TESTBED_WINEPREFIX=$work/harvest-prefix TESTBED_WINEHOME=$work/harvest-home
# shellcheck source=tools/wine/env.sh
. tools/wine/env.sh
unset DISPLAY
mkdir -p "$HOME"
log "making a clean Wine prefix for the harvest"
wineboot -i >/dev/null 2>&1
wineserver -w

for arch in x86 x64; do
  mapfile -t rows < <(python3 packaging/controls.py --platform "${build_dir[$arch]#build/}" \
    name dll build_folder progid standins)
  dir=$out/$arch
  mkdir -p "$dir/cab"
  dlls=() beside=()
  for row in "${rows[@]}"; do
    IFS=$'\t' read -r name dll folder progid standins <<<"$row"
    src=${build_dir[$arch]}/$folder/$dll
    [[ -f $src ]] || { echo "package: $src is missing (build first)" >&2; exit 1; }
    cp "$src" "$dir/$dll"
    dlls+=("$dir/$dll")
    # The stand-ins are made in the control's own build folder; the harvest loads the
    # control beside them, the test kit carries them, the deliverables never do.
    if [[ $standins != - ]]; then
      mkdir -p "$out/testkit/$arch"
      for f in ${standins//,/ }; do
        cp "${build_dir[$arch]}/$folder/$f" "$out/testkit/$arch/$f"
        beside+=(--beside "$out/testkit/$arch/$f")
      done
    fi
  done
  # The bridge beside the controls, as its build folder lays it out.
  cp "${bridge_dir[$arch]}/devicebridge.exe" "$dir/"
  for folder in examples/bridge bridge/client; do
    mkdir -p "$dir/$folder" && cp "${bridge_dir[$arch]}/$folder/"* "$dir/$folder/"
  done
  if [[ -n $sign ]]; then
    for f in "${dlls[@]}" "$dir/devicebridge.exe"; do sign_file "$f"; done
  fi

  log "$arch: harvesting the registration of ${#dlls[@]} controls"
  python3 packaging/harvest.py --prefix "$WINEPREFIX" --arch "$arch" --out "$work/harvest-$arch.json" \
    "${beside[@]}" "${dlls[@]}"

  for row in "${rows[@]}"; do
    IFS=$'\t' read -r name dll folder progid standins <<<"$row"
    stage=$work/cab-$arch-$name
    mkdir -p "$stage"
    cp "$dir/$dll" "$stage/"
    python3 packaging/make_inf.py --arch "$arch" --dll "$stage/$dll" --progid "$progid" \
      --harvest "$work/harvest-$arch.json" --out "$stage/$name.inf"
    (cd "$stage" && gcab -c -z "$dir/cab/$name.cab" "$dll" "$name.inf")
    [[ -z $sign ]] || sign_file "$dir/cab/$name.cab"
  done

  msi=$out/DeviceControls-$version-$arch.msi
  python3 packaging/make_wxs.py --arch "$arch" --version "$version" --harvest "$work/harvest-$arch.json" \
    --dlls "$dir" --bridge "$dir" --custom-action "${build_dir[$arch]}/packaging/custom_action/maker_libraries.dll" \
    --out "$work/DeviceControls-$arch.wxs"
  if ! wixl -a "$arch" -o "$msi" "$work/DeviceControls-$arch.wxs" >"$work/wixl-$arch.log" 2>&1; then
    cat "$work/wixl-$arch.log" >&2
    echo "package: wixl failed for $arch" >&2
    exit 1
  fi
  python3 packaging/msi_file_versions.py "$msi" "$dir"
  python3 packaging/msi_component_conditions.py "$msi"
  [[ -z $sign ]] || sign_file "$msi"
  log "$arch: $final/$(basename "$msi")"
done
wineserver -k 2>/dev/null || true

log "release papers"
[[ ! -d $out/testkit ]] || cp packaging/testkit-README.md "$out/testkit/README.md"
mkdir -p "$out/docs" "$out/examples"
# CONTRIBUTING.md is for the suite's own developers, examples/tests/ for its test runs.
find docs -maxdepth 1 -name '*.md' ! -name CONTRIBUTING.md -exec cp {} "$out/docs/" \;
cp examples/*.html "$out/examples/"
cp LICENSE "$out/LICENSE"
python3 packaging/release_notes.py --changelog CHANGELOG.md --version "$version" --out "$out/RELEASE-NOTES.md"
(cd "$out" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)

# Into place: the previous folder goes only now, when the new one is complete.
if [[ -e $final ]]; then
  old=$(mktemp -d "$(dirname "$final")/.$(basename "$final").old.XXXXXX")
  mv "$final" "$old/"
  mv "$out" "$final"
  rm -rf "$old"
else
  mv "$out" "$final"
fi
trap - EXIT
out=$final

if [[ -n $sign ]]; then
  log "signed every DLL, CAB and MSI, and devicebridge.exe, with $sign${timestamp:+ (timestamp $timestamp)}"
else
  log "NOT SIGNED: no certificate given (--sign <file.pfx> signs the DLLs, devicebridge.exe, CABs and MSIs)"
fi
log "suite version $version; packages in $out"
