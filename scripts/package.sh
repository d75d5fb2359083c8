#!/usr/bin/env bash
# Builds what administrators and page developers receive, into dist/ (or --out):
#   dist/x86/, dist/x64/          the controls of controls.tsv (by their platforms)
#   dist/<arch>/standins/         libraries that only stand in for a workstation's own
#   dist/<arch>/cab/<Name>.cab    the control and its INF, for an <object codebase=...>
#   dist/DeviceControls-<version>-<arch>.msi   per-machine installer of all controls
# The installers write the COM registration from their tables; the rows are harvested
# from what each control's own DllRegisterServer writes in a clean Wine prefix.
#
# scripts/package.sh [--sign <file.pfx> [--password-file <file>] [--timestamp <url>]]
#                    [--out <folder>] [--work <folder>] [--no-build]
# --work is where the intermediate files go (default build/package): the harvested rows
# (harvest-<arch>.json), the .wxs sources, the harvest's Wine prefix.
# Without --sign everything is built unsigned, and the script says so.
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
mkdir -p "$out" && out=$(cd "$out" && pwd)
rm -rf "$out/x86" "$out/x64" "$out"/DeviceControls-*.msi

# sign_file <file>: signs in place (Authenticode for DLL, MSI and CAB alike).
sign_file() {
  local file=$1 tmp=$1.signing
  local args=(sign -pkcs12 "$sign" -n "Device Controls" -in "$file" -out "$tmp")
  [[ -z $password_file ]] || args+=(-readpass "$password_file")
  [[ -z $timestamp ]] || args+=(-t "$timestamp")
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

declare -A build_dir=([x86]=build/win32 [x64]=build/win64)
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
    # The stand-ins are made in the control's own build folder.
    if [[ $standins != - ]]; then
      mkdir -p "$dir/standins"
      for f in ${standins//,/ }; do
        cp "${build_dir[$arch]}/$folder/$f" "$dir/standins/$f"
        beside+=(--beside "$dir/standins/$f")
      done
    fi
  done
  if [[ -d $dir/standins ]]; then
    cat >"$dir/standins/README.txt" <<'EOF'
STAND-INS, NOT FOR WORKSTATIONS.
These libraries stand in for the reader maker's own, which a workstation with the
reader already has. They give scripted results for tests and demonstrations only;
the installers never install them.
EOF
  fi
  if [[ -n $sign ]]; then
    for f in "${dlls[@]}"; do sign_file "$f"; done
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
    --dlls "$dir" --custom-action "${build_dir[$arch]}/packaging/custom_action/maker_libraries.dll" \
    --out "$work/DeviceControls-$arch.wxs"
  if ! wixl -a "$arch" -o "$msi" "$work/DeviceControls-$arch.wxs" >"$work/wixl-$arch.log" 2>&1; then
    cat "$work/wixl-$arch.log" >&2
    echo "package: wixl failed for $arch" >&2
    exit 1
  fi
  python3 packaging/msi_file_versions.py "$msi" "$dir"
  [[ -z $sign ]] || sign_file "$msi"
  log "$arch: $msi"
done
wineserver -k 2>/dev/null || true

if [[ -n $sign ]]; then
  log "signed every DLL, CAB and MSI with $sign${timestamp:+ (timestamp $timestamp)}"
else
  log "NOT SIGNED: no certificate given (--sign <file.pfx> signs the DLLs, CABs and MSIs)"
fi
log "suite version $version; packages in $out"
