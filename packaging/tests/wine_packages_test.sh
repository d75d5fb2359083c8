#!/usr/bin/env bash
# The packages as an administrator and a page developer receive them, under Wine:
# built signed with a throw-away certificate, every signature verifies and a tampered
# DLL does not; each CAB holds its DLL and an INF of the DLL's version; in a fresh
# prefix both MSIs install silently, the 32-bit one into the 32-bit view, the host
# creates every control by ProgID with no regsvr32 run, a newer MSI replaces the older
# one, and uninstalling leaves no file and no registry entry behind.
#
# wine_packages_test.sh   (from the source tree, after scripts/build.sh)
set -uo pipefail
cd "$(dirname "$0")/../.."
exec </dev/null
source_dir=$PWD

# name | DLL | ProgID | CLSID | file version the INF must carry
expected=(
  'Harkline|Harkline.ocx|HARKLINE.HarklineCtrl.1|{561E476B-6C4F-4FCC-A8CE-A85C7F781620}|1,0,0,1'
  'Plover|Plover.ocx|PloverOCX.Plover|{B56F7942-B054-416C-9BF8-C7339EB593D1}|1,0,0,0'
  'Wren|Wren.ocx|PWren.Wren|{54A61884-0949-41BE-8FB9-DB55BCCE486C}|1,0,0,0'
  'Cardlet|Cardlet.ocx|CARDLET.CardletCtrl.1|{D2622F14-FC06-4B6A-8CE2-91FA6BD5E998}|1,0,0,1'
)
declare -A install_dir=([x64]='C:\Program Files\Device Controls' [x86]='C:\Program Files (x86)\Device Controls')
declare -A unix_dir=([x64]='drive_c/Program Files/Device Controls' [x86]='drive_c/Program Files (x86)/Device Controls')
declare -A host=([x64]=build/win64/tools/host/host.exe [x86]=build/win32/tools/host/host.exe)
declare -A view=([x64]=/reg:64 [x86]=/reg:32)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

scratch=$source_dir/build/package-test
rm -rf "$scratch" && mkdir -p "$scratch"
out=$scratch/dist

# A throw-away certificate with a password in a file, as a release would sign.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$scratch/key.pem" -out "$scratch/cert.pem" \
  -days 2 -subj "/CN=Throw-away package test" >/dev/null 2>&1 || { echo "openssl could not make a certificate"; exit 1; }
printf 'not-a-real-secret' >"$scratch/password"
openssl pkcs12 -export -inkey "$scratch/key.pem" -in "$scratch/cert.pem" -out "$scratch/signer.pfx" \
  -passout "file:$scratch/password" || exit 1

if ! scripts/package.sh --no-build --out "$out" --work "$scratch/work" \
     --sign "$scratch/signer.pfx" --password-file "$scratch/password" >"$scratch/package.log" 2>&1; then
  cat "$scratch/package.log"
  echo "FAIL: scripts/package.sh"
  exit 1
fi
grep -q 'signed every DLL, CAB and MSI' "$scratch/package.log" || fail "package.sh did not report signing"
suite=$(cat build/win32/suite_version.txt)

verify() { osslsigncode verify -CAfile "$scratch/cert.pem" -in "$1" >"$scratch/verify.log" 2>&1; }

# -- signatures, CABs, version resources
for arch in x86 x64; do
  for row in "${expected[@]}"; do
    IFS='|' read -r name dll progid clsid version <<<"$row"
    for f in "$out/$arch/$dll" "$out/$arch/cab/$name.cab"; do
      if verify "$f"; then pass "$arch: $(basename "$f") verifies"; else fail "$arch: $f does not verify"; cat "$scratch/verify.log"; fi
    done
    [[ $(python3 packaging/pe_version.py "$out/$arch/$dll" SuiteVersion) == "$suite" ]] \
      || fail "$arch: $dll does not carry SuiteVersion $suite"

    x=$scratch/extract-$arch-$name
    mkdir -p "$x"
    (cd "$x" && gcab -x "$out/$arch/cab/$name.cab" >/dev/null) || fail "$arch: $name.cab does not extract"
    [[ $(cd "$x" && ls | sort | tr '\n' ' ') == "$(printf '%s\n' "$dll" "$name.inf" | sort | tr '\n' ' ')" ]] \
      || fail "$arch: $name.cab holds $(ls "$x" | tr '\n' ' ')"
    cmp -s "$x/$dll" "$out/$arch/$dll" || fail "$arch: the DLL in $name.cab is not the signed one"
    inf=$(tr -d '\r' <"$x/$name.inf")
    grep -qx "FileVersion=$version" <<<"$inf" || fail "$arch: $name.inf has no FileVersion=$version"
    [[ $(python3 packaging/pe_version.py "$x/$dll") == "$version" ]] || fail "$arch: $dll is not version $version"
    grep -qx "clsid=$clsid" <<<"$inf" || fail "$arch: $name.inf has no clsid=$clsid"
    grep -qx "$dll=$dll" <<<"$inf" || fail "$arch: $name.inf does not add $dll"
  done
  msi=$out/DeviceControls-$suite-$arch.msi
  if verify "$msi"; then pass "$arch: MSI verifies"; else fail "$arch: $msi does not verify"; cat "$scratch/verify.log"; fi
  [[ $(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" {print $2}') == "$suite" ]] \
    || fail "$arch: the MSI's ProductVersion is not $suite"
done

tampered=$scratch/tampered.ocx
cp "$out/x86/Wren.ocx" "$tampered"
# One byte of the code changes; the signature no longer matches.
printf '\x90' | dd of="$tampered" bs=1 seek=4096 conv=notrunc 2>/dev/null
if verify "$tampered"; then fail "a tampered DLL verifies"; else pass "a tampered DLL fails verification"; fi

# -- a newer MSI for the upgrade: the same controls, the next version
newer=$scratch/newer
mkdir -p "$newer"
python3 packaging/make_wxs.py --arch x86 --version 99.0.0 --harvest "$scratch/work/harvest-x86.json" \
  --dlls "$out/x86" --out "$newer/newer.wxs" || fail "no newer .wxs"
wixl -a x86 -o "$newer/newer.msi" "$newer/newer.wxs" >"$newer/wixl.log" 2>&1 || { cat "$newer/wixl.log"; fail "no newer MSI"; }

# -- install, use, upgrade and uninstall in a fresh prefix
export TESTBED_WINEPREFIX=$scratch/prefix
# shellcheck source=tools/wine/env.sh
. tools/wine/env.sh
mkdir -p "$HOME"
wineboot -i >/dev/null 2>&1
wineserver -w
saved=$scratch/registry-before
mkdir -p "$saved" && cp "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" "$saved/"

winpath() { winepath -w "$1" 2>/dev/null; }
msiexec_quiet() { wine msiexec "$@" /qn >/dev/null 2>&1; }

# InprocServer32 of a CLSID as reg.exe of that architecture sees it.
inproc() { wine reg query "HKCR\\CLSID\\$2\\InprocServer32" /ve "${view[$1]}" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }

check_installed() {
  local arch=$1 row name dll progid clsid version script log
  for row in "${expected[@]}"; do
    IFS='|' read -r name dll progid clsid version <<<"$row"
    [[ -f $WINEPREFIX/${unix_dir[$arch]}/$dll ]] || fail "$arch: $dll is not installed"
    [[ $(inproc "$arch" "$clsid") == "${install_dir[$arch]}\\$dll" ]] \
      || fail "$arch: $clsid is registered as '$(inproc "$arch" "$clsid")' in the $arch view"
    script=$scratch/create-$arch-$name.txt log=$scratch/create-$arch-$name.log
    printf 'create %s\n' "$progid" >"$script"
    # The MSI never installs the stand-ins for the reader maker's libraries: a control
    # bound to them finds them on the search path, where a workstation has the maker's own.
    WINEPATH=$(winpath "$out/testkit/$arch") wine "${host[$arch]}" "$(winpath "$script")" >"$log" 2>"$log.err"
    if tr -d '\r' <"$log" | grep -q "^created	$progid	$clsid\$"; then
      pass "$arch: the host creates $progid"
    else
      fail "$arch: the host did not create $progid:"; cat "$log"
    fi
  done
}

for arch in x64 x86; do
  msi=$out/DeviceControls-$suite-$arch.msi
  if msiexec_quiet /i "$(winpath "$msi")"; then pass "$arch: msiexec /i /qn"; else fail "$arch: msiexec /i /qn failed"; fi
  wineserver -w
done
check_installed x64
check_installed x86

if msiexec_quiet /i "$(winpath "$newer/newer.msi")"; then pass "x86: the newer MSI installs"; else fail "x86: the newer MSI failed"; fi
wineserver -w
check_installed x86

for f in "$out/DeviceControls-$suite-x64.msi" "$newer/newer.msi"; do
  if msiexec_quiet /x "$(winpath "$f")"; then pass "msiexec /x $(basename "$f")"; else fail "msiexec /x $(basename "$f") failed"; fi
  wineserver -w
done
for arch in x86 x64; do
  [[ ! -e $WINEPREFIX/${unix_dir[$arch]} ]] || fail "$arch: left behind: $(ls -A "$WINEPREFIX/${unix_dir[$arch]}")"
done
if python3 packaging/tests/registry_diff.py "$saved" "$WINEPREFIX" >"$scratch/registry-diff.txt"; then
  pass "the registry is as before the install (the older MSI went with the upgrade)"
else
  fail "the registry differs after uninstalling:"; head -n 40 "$scratch/registry-diff.txt"
fi
wineserver -k 2>/dev/null

if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s); files in $scratch"
  exit 1
fi
rm -rf "$scratch"
echo "all package checks passed"
