#!/usr/bin/env bash
# The packages as an administrator and a page developer receive them, under Wine:
# built signed with a throw-away certificate, every signature verifies and a tampered
# DLL does not; each CAB holds its DLL and an INF of the DLL's version; in a fresh
# prefix both MSIs install silently, the 32-bit one into the 32-bit view, the host
# creates every control by ProgID with no regsvr32 run, a newer MSI replaces the older
# one, and uninstalling leaves no file and no registry entry behind. The MSI's File table
# carries each DLL's version; installed programs show the suite table's maker, support
# page and contact; the same version installed again, or built again, is one entry there.
# With both MSIs installed, removing either leaves the other's four controls creatable
# by ProgID and by CLSID (the keys both views share are counted, not removed), and a value
# another product put in a component category before the install, or another program's
# log-on entry, outlives the removal.
# Cardlet's feature is installed only with the reader maker's libraries on the path or in
# the install folder, or with CARDLET_FORCE=1. Each MSI installs its arch's devicebridge.exe
# with the files it serves, its log-on entry (BRIDGE_AT_LOGON) and the allowlist
# (BRIDGE_ALLOWED_ORIGINS) where the bridge reads it; the installed bridge serves an allowed
# origin and refuses another.
#
# wine_packages_test.sh [part]   (from the source tree, after scripts/build.sh)
#   build            package, sign and check the signatures, CABs and product codes; the
#                    other parts install what it leaves in build/package-test
#   lifecycle        both MSIs installed, used, installed again, upgraded and removed
#   cardlet          Cardlet's feature with and without the reader maker's libraries
#   both-x86-first   both installed, x86 removed first; both-x64-first the other order
#   bridge           the bridge's files, log-on entry and allowlist, and the bridge running
#   all              (the default) every part, one after another
# Each part after build works in a prefix of its own, so they can run side by side.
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

part=${1:-all}
scratch=$source_dir/build/package-test
out=$scratch/dist
newer=$scratch/newer
rebuilt=$scratch/rebuilt
suite=$(cat build/win32/suite_version.txt)
# What a part writes of its own: its prefix, scripts and logs.
work=$scratch/$part

part_build() {
  rm -rf "$scratch" && mkdir -p "$scratch" "$work"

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
    # The bridge is signed like the controls and carries the suite version.
    if verify "$out/$arch/devicebridge.exe"; then pass "$arch: devicebridge.exe verifies"
    else fail "$arch: devicebridge.exe does not verify"; cat "$scratch/verify.log"; fi
    [[ $(python3 packaging/pe_version.py "$out/$arch/devicebridge.exe" SuiteVersion) == "$suite" ]] \
      || fail "$arch: devicebridge.exe does not carry SuiteVersion $suite"
    msi=$out/DeviceControls-$suite-$arch.msi
    if verify "$msi"; then pass "$arch: MSI verifies"; else fail "$arch: $msi does not verify"; cat "$scratch/verify.log"; fi
    in_msi=$(msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' '$1 ~ /^f_/ && $3 ~ /devicebridge\.exe$/ {print $5}')
    [[ -n $in_msi && $in_msi == $(python3 packaging/pe_version.py "$out/$arch/devicebridge.exe" | tr , .) ]] \
      || fail "$arch: the MSI's File table gives devicebridge.exe the version '$in_msi'"
    for row in "${expected[@]}"; do
      IFS='|' read -r name dll progid clsid version <<<"$row"
      in_msi=$(msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' -v f="$dll" '$1 == f {print $5}')
      [[ $in_msi == "${version//,/.}" ]] || fail "$arch: the MSI's File table gives $dll the version '$in_msi', not ${version//,/.}"
    done
    [[ $(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" {print $2}') == "$suite" ]] \
      || fail "$arch: the MSI's ProductVersion is not $suite"
  done

  tampered=$scratch/tampered.ocx
  cp "$out/x86/Wren.ocx" "$tampered"
  # One byte of the code changes; the signature no longer matches.
  printf '\x90' | dd of="$tampered" bs=1 seek=4096 conv=notrunc 2>/dev/null
  if verify "$tampered"; then fail "a tampered DLL verifies"; else pass "a tampered DLL fails verification"; fi

  # -- a newer MSI for the upgrade: the same controls, the next version
  mkdir -p "$newer"
  python3 packaging/make_wxs.py --arch x86 --version 99.0.0 --harvest "$scratch/work/harvest-x86.json" \
    --dlls "$out/x86" --bridge "$out/x86" --custom-action build/win32/packaging/custom_action/maker_libraries.dll \
    --out "$newer/newer.wxs" || fail "no newer .wxs"
  wixl -a x86 -o "$newer/newer.msi" "$newer/newer.wxs" >"$newer/wixl.log" 2>&1 || { cat "$newer/wixl.log"; fail "no newer MSI"; }
  python3 packaging/msi_component_conditions.py "$newer/newer.msi" || fail "no conditions in the newer MSI"

  # The same version built again: the same product.
  mkdir -p "$rebuilt"
  python3 packaging/make_wxs.py --arch x64 --version "$suite" --harvest "$scratch/work/harvest-x64.json" \
    --dlls "$out/x64" --bridge "$out/x64" --custom-action build/win64/packaging/custom_action/maker_libraries.dll \
    --out "$rebuilt/rebuilt.wxs" || fail "no .wxs for the x64 MSI built again"
  wixl -a x64 -o "$rebuilt/rebuilt.msi" "$rebuilt/rebuilt.wxs" >"$rebuilt/wixl.log" 2>&1 \
    || { cat "$rebuilt/wixl.log"; fail "the x64 MSI does not build again"; }
  python3 packaging/msi_component_conditions.py "$rebuilt/rebuilt.msi" || fail "no conditions in the x64 MSI built again"
  product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" {print $2}'; }
  [[ -n $(product_code "$rebuilt/rebuilt.msi") && $(product_code "$rebuilt/rebuilt.msi") == $(product_code "$out/DeviceControls-$suite-x64.msi") ]] \
    || fail "the same version built again has another product code"
  [[ $(product_code "$out/DeviceControls-$suite-x86.msi") != $(product_code "$out/DeviceControls-$suite-x64.msi") ]] \
    || fail "the x86 and the x64 MSI have one product code"
  [[ $(product_code "$newer/newer.msi") != $(product_code "$out/DeviceControls-$suite-x86.msi") ]] \
    || fail "a newer version has the older one's product code"
}

# -- install, use, upgrade and uninstall in a fresh prefix
# fresh_prefix <folder>: a new prefix there, made the bed's.
fresh_prefix() {
  export TESTBED_WINEPREFIX=$1
  # shellcheck source=tools/wine/env.sh
  . tools/wine/env.sh
  mkdir -p "$HOME"
  wineboot -i >/dev/null 2>&1
  wineserver -w
}

# The categories every control is registered in, which the system keeps: a value of
# another product's is there before the install and must be there after every removal.
categories=('{7DD95801-9882-11CF-9FA9-00AA006C42C4}' '{7DD95802-9882-11CF-9FA9-00AA006C42C4}')
planted='Another product registered this category'
plant_categories() {
  local catid
  for catid in "${categories[@]}"; do
    wine reg add "HKCR\\Component Categories\\$catid" /v 40c /d "$planted" /f >/dev/null 2>&1 \
      || fail "could not plant a value in the category $catid"
  done
  wineserver -w
}

# The registry as it was saved before the first install ($saved), with the pass line and
# the first line of the failure as given.
check_registry_as_before() {
  if python3 packaging/tests/registry_diff.py "$saved" "$WINEPREFIX" >"$work/registry-diff.txt"; then
    pass "$1"
  else
    fail "$2"; head -n 40 "$work/registry-diff.txt"
  fi
}

check_planted() {
  local catid
  for catid in "${categories[@]}"; do
    wine reg query "HKCR\\Component Categories\\$catid" /v 40c 2>/dev/null | tr -d '\r' | grep -q "REG_SZ *$planted\$" \
      || fail "$1: the value planted in the category $catid is gone"
  done
}

# Another program's log-on entry in both views, as a workstation has them: the removal
# of the bridge's entry must leave it (and so the key, which the installer removes when
# the bridge's value was the last in it).
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
plant_logon_entries() {
  local v
  for v in /reg:32 /reg:64; do
    wine reg add "$run_key" /v AnotherProgram /d '"C:\Another\another.exe"' /f "$v" >/dev/null 2>&1 \
      || fail "could not plant a log-on entry ($v)"
  done
  wineserver -w
}

# fresh_planted_prefix: a fresh prefix of this part's own with the planted category values
# and log-on entries, and its registry as it was then in $saved.
fresh_planted_prefix() {
  fresh_prefix "$work/prefix"
  plant_categories
  plant_logon_entries
  saved=$work/registry-before
  mkdir -p "$saved" && cp "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" "$saved/"
}

winpath() { winepath -w "$1" 2>/dev/null; }
msiexec_quiet() { wine msiexec "$@" /qn >/dev/null 2>&1; }
# install_with_libraries <arch> <msi>: installs with the stand-ins of the reader maker's
# libraries on the path, where a workstation with the reader has the maker's own.
install_with_libraries() { WINEPATH=$(winpath "$out/testkit/$1") msiexec_quiet /i "$(winpath "$2")"; }

# InprocServer32 of a CLSID as reg.exe of that architecture sees it.
inproc() { wine reg query "HKCR\\CLSID\\$2\\InprocServer32" /ve "${view[$1]}" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }

# host_creates <arch> <ProgID or CLSID> <the log's created record> <file name>: the
# host of that arch creates the control and logs that record.
host_creates() {
  local arch=$1 what=$2 record=$3 script=$work/$4.txt log=$work/$4.log
  printf 'create %s\n' "$what" >"$script"
  # The MSI never installs the stand-ins for the reader maker's libraries: a control
  # bound to them finds them on the search path, where a workstation has the maker's own.
  WINEPATH=$(winpath "$out/testkit/$arch") wine "${host[$arch]}" "$(winpath "$script")" >"$log" 2>"$log.err"
  if tr -d '\r' <"$log" | grep -q "$record"; then
    pass "$arch: the host creates $what"
  else
    fail "$arch: the host did not create $what:"; cat "$log"
  fi
}

check_installed() {
  local arch=$1 row name dll progid clsid version
  for row in "${expected[@]}"; do
    IFS='|' read -r name dll progid clsid version <<<"$row"
    [[ -f $WINEPREFIX/${unix_dir[$arch]}/$dll ]] || fail "$arch: $dll is not installed"
    [[ $(inproc "$arch" "$clsid") == "${install_dir[$arch]}\\$dll" ]] \
      || fail "$arch: $clsid is registered as '$(inproc "$arch" "$clsid")' in the $arch view"
    host_creates "$arch" "$progid" "^created	$progid	$clsid\$" "create-$arch-$name"
  done
}

# The controls of an arch by their CLSIDs, as a page's <object classid=...> creates them.
check_created_by_clsid() {
  local arch=$1 row name dll progid clsid version
  for row in "${expected[@]}"; do
    IFS='|' read -r name dll progid clsid version <<<"$row"
    host_creates "$arch" "$clsid" "^created	.*	$clsid\$" "clsid-$arch-$name"
  done
}

# The installed programs' entries of this suite (either view), one line each:
# <key> TAB <DisplayName>.
uninstall_entries() {
  local v
  for v in /reg:64 /reg:32; do
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s "$v" 2>/dev/null | tr -d '\r' \
      | awk '/^HKEY_/ {key = $0} /^ +DisplayName +REG_SZ +Device Controls/ {sub(/^ +DisplayName +REG_SZ +/, ""); print key "\t" $0}'
  done | sort -u
}
# entry_value <DisplayName> <value name>: that value of the suite's entry.
entry_value() {
  local key
  key=$(uninstall_entries | awk -F'\t' -v n="$1" '$2 == n {print $1; exit}')
  [[ -n $key ]] && wine reg query "$key" /v "$2" /reg:64 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}

part_lifecycle() {
  fresh_planted_prefix
  for arch in x64 x86; do
    msi=$out/DeviceControls-$suite-$arch.msi
    if install_with_libraries "$arch" "$msi"; then pass "$arch: msiexec /i /qn"; else fail "$arch: msiexec /i /qn failed"; fi
    wineserver -w
  done
  check_installed x64
  check_installed x86

  declare -A shown=([Publisher]=manufacturer [URLInfoAbout]=supporturl [Contact]=contact)
  for value in "${!shown[@]}"; do
    want=$(python3 packaging/controls.py --suite "${shown[$value]}")
    got=$(entry_value 'Device Controls (x64)' "$value")
    [[ $got == "$want" ]] || fail "installed programs show $value '$got', not the suite table's '$want'"
  done

  # The same MSI again, then the same version built again: still one entry, still working.
  for f in "$out/DeviceControls-$suite-x64.msi" "$rebuilt/rebuilt.msi"; do
    install_with_libraries x64 "$f" || fail "x64: installing $(basename "$f") over the same version failed"
    wineserver -w
    entries=$(uninstall_entries | awk -F'\t' '$2 == "Device Controls (x64)"' | wc -l)
    [[ $entries -eq 1 ]] || { fail "after $(basename "$f") again, installed programs list the x64 suite $entries times:"; uninstall_entries; }
  done
  check_installed x64

  if install_with_libraries x86 "$newer/newer.msi"; then pass "x86: the newer MSI installs"; else fail "x86: the newer MSI failed"; fi
  wineserver -w
  check_installed x86
  # The older version is refused over the newer one, which stays the one entry.
  if install_with_libraries x86 "$out/DeviceControls-$suite-x86.msi"; then
    fail "x86: the older MSI installed over the newer one"
  else
    pass "x86: the older MSI is refused over the newer one"
  fi
  wineserver -w
  entries=$(uninstall_entries | awk -F'\t' '$2 == "Device Controls (x86)"' | wc -l)
  [[ $entries -eq 1 ]] || { fail "after the older MSI, installed programs list the x86 suite $entries times:"; uninstall_entries; }
  check_installed x86

  for f in "$out/DeviceControls-$suite-x64.msi" "$newer/newer.msi"; do
    if msiexec_quiet /x "$(winpath "$f")"; then pass "msiexec /x $(basename "$f")"; else fail "msiexec /x $(basename "$f") failed"; fi
    wineserver -w
  done
  for arch in x86 x64; do
    [[ ! -e $WINEPREFIX/${unix_dir[$arch]} ]] || fail "$arch: left behind: $(ls -A "$WINEPREFIX/${unix_dir[$arch]}")"
  done
  check_registry_as_before "the registry is as before the install (the older MSI went with the upgrade)" \
    "the registry differs after uninstalling:"

  check_planted "install, upgrade, removal"
  wineserver -k 2>/dev/null
}

# -- Cardlet's feature: off without the reader maker's libraries, on with them in the
# install folder, on when CARDLET_FORCE=1 asks for it
part_cardlet() {
  fresh_planted_prefix
  cardlet_installed() {
    [[ -f $WINEPREFIX/${unix_dir[x64]}/Cardlet.ocx ]] && wine reg query 'HKCR\CARDLET.CardletCtrl.1\CLSID' /reg:64 >/dev/null 2>&1
  }
  x64_msi=$out/DeviceControls-$suite-x64.msi
  declare -A cardlet_case=(
    [none]='no library anywhere|no'
    [folder]='the libraries in the install folder|yes'
    [forced]='CARDLET_FORCE=1, no library anywhere|yes'
  )
  for case in none folder forced; do
    IFS='|' read -r what want <<<"${cardlet_case[$case]}"
    props=()
    [[ $case != forced ]] || props=(CARDLET_FORCE=1)
    if [[ $case == folder ]]; then
      mkdir -p "$WINEPREFIX/${unix_dir[x64]}"
      cp "$out/testkit/x64/"*.dll "$WINEPREFIX/${unix_dir[x64]}/"
    fi
    msiexec_quiet /i "$(winpath "$x64_msi")" "${props[@]}" || fail "Cardlet, $what: msiexec /i failed"
    wineserver -w
    if cardlet_installed; then got=yes; else got=no; fi
    if [[ $got == "$want" ]]; then pass "Cardlet, $what: installed=$got"; else fail "Cardlet, $what: installed=$got, not $want"; fi
    [[ -f $WINEPREFIX/${unix_dir[x64]}/Wren.ocx ]] || fail "Cardlet, $what: the other controls are not installed"
    if [[ $case == none ]]; then
      script=$work/create-without-cardlet.txt
      printf 'create %s\n' PWren.Wren >"$script"
      wine "${host[x64]}" "$(winpath "$script")" 2>/dev/null | tr -d '\r' | grep -q "^created	PWren.Wren	" \
        || fail "Cardlet, $what: Wren is not created"
    fi
    msiexec_quiet /x "$(winpath "$x64_msi")" || fail "Cardlet, $what: msiexec /x failed"
    wineserver -w
    # The maker's libraries are the workstation's: the uninstall leaves them where they were.
    if [[ $case == folder ]]; then
      for f in "$out/testkit/x64/"*.dll; do
        [[ -f $WINEPREFIX/${unix_dir[x64]}/$(basename "$f") ]] || fail "Cardlet, $what: the uninstall removed $(basename "$f")"
      done
      rm -rf "$WINEPREFIX/${unix_dir[x64]}"
    fi
  done
  check_registry_as_before "Cardlet's feature: the registry is as before the installs" \
    "Cardlet's feature: the registry differs after uninstalling:"
  check_planted "Cardlet's feature"
  wineserver -k 2>/dev/null
}

# -- both installed, one removed: the other keeps every key the two views share
# part_both <first>: <first> removed first, then the other.
part_both() {
  local first=$1 other
  other=$([[ $first == x86 ]] && echo x64 || echo x86)
  fresh_planted_prefix
  for arch in x86 x64; do
    msiexec_quiet /i "$(winpath "$out/DeviceControls-$suite-$arch.msi")" CARDLET_FORCE=1 || fail "$first first: msiexec /i $arch failed"
    wineserver -w
  done
  # One port, one bridge: with both installed, only the x86 bridge starts at log-on.
  [[ -n $(reg_value x86 "$run_key" DeviceBridge) && -z $(reg_value x64 "$run_key" DeviceBridge) ]] \
    && pass "$first first: both installed, the x86 bridge alone starts at log-on" \
    || fail "$first first: both installed, the log-on entries are x86 '$(reg_value x86 "$run_key" DeviceBridge)', x64 '$(reg_value x64 "$run_key" DeviceBridge)'"
  msiexec_quiet /x "$(winpath "$out/DeviceControls-$suite-$first.msi")" || fail "$first first: msiexec /x $first failed"
  wineserver -w
  [[ ! -e $WINEPREFIX/${unix_dir[$first]} ]] || fail "$first first: $first's folder is left behind"
  check_installed "$other"
  check_created_by_clsid "$other"
  msiexec_quiet /x "$(winpath "$out/DeviceControls-$suite-$other.msi")" || fail "$first first: msiexec /x $other failed"
  wineserver -w
  [[ ! -e $WINEPREFIX/${unix_dir[$other]} ]] || fail "$first first: $other's folder is left behind"
  check_registry_as_before "$first removed first, then $other: the registry is as before the installs" \
    "$first removed first, then $other: the registry differs:"
  check_planted "$first removed first"
  wineserver -k 2>/dev/null
}

# -- the bridge: devicebridge.exe and its served files in the install folder, the log-on
# entry by BRIDGE_AT_LOGON (on by default in the x86 MSI only), the allowlist by
# BRIDGE_ALLOWED_ORIGINS in the installer's key, and all of it gone with the uninstall
origins_key="HKLM\\Software\\$(python3 packaging/controls.py --suite manufacturer)\\DeviceBridge"
# reg_value <arch> <key> <value>: its data as reg.exe of that arch's view sees it, or
# nothing when there is no such value.
reg_value() {
  wine reg query "$2" /v "$3" "${view[$1]}" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$3 *REG_SZ *//p"
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# upgrade_status <port> <origin>: the HTTP status of a WebSocket upgrade from that origin.
upgrade_status() {
  curl -s -o /dev/null -w '%{http_code}' --max-time 5 -H 'Connection: Upgrade' -H 'Upgrade: websocket' \
    -H 'Sec-WebSocket-Version: 13' -H 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==' -H "Origin: $2" \
    "http://127.0.0.1:$1/"
}

# check_bridge_serves <arch> <allowed origin> <refused origin>: the installed bridge,
# started by hand, takes a page of the allowed origin (101), refuses the other (403) and
# serves its example pages from beside itself.
check_bridge_serves() {
  local arch=$1 allowed=$2 refused=$3 port status page i
  port=$(free_port)
  wine "$WINEPREFIX/${unix_dir[$arch]}/devicebridge.exe" --port "$port" --examples \
    >"$work/bridge-$arch.out" 2>"$work/bridge-$arch.err" &
  local bridge_pid=$!
  for ((i = 0; i < 300; i++)); do
    grep -q "listening on 127.0.0.1:$port" "$work/bridge-$arch.out" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q "listening on 127.0.0.1:$port" "$work/bridge-$arch.out"; then
    fail "$arch: the installed bridge did not start:"; cat "$work/bridge-$arch.out" "$work/bridge-$arch.err"
  else
    status=$(upgrade_status "$port" "$allowed")
    [[ $status == 101 ]] && pass "$arch: the installed bridge takes a page of $allowed" \
      || fail "$arch: a page of $allowed got $status, not 101"
    status=$(upgrade_status "$port" "$refused")
    [[ $status == 403 ]] && pass "$arch: the installed bridge refuses a page of $refused" \
      || fail "$arch: a page of $refused got $status, not 403"
    for page in examples/bridge/plover.html bridge/client/devicebridge.js; do
      if curl -s --max-time 5 -o "$work/served" "http://127.0.0.1:$port/$page" && cmp -s "$work/served" "$page"; then
        pass "$arch: the installed bridge serves $page"
      else
        fail "$arch: the installed bridge does not serve $page as the tree has it"
      fi
    done
  fi
  kill "$bridge_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  wait "$bridge_pid" 2>/dev/null
}

part_bridge() {
  fresh_planted_prefix
  local origins='https://a.example https://b.example'
  # arch | properties (; between them) | Run value wanted | AllowedOrigins wanted |
  # removed by: the product's removal (x), or the Bridge feature's first (feature)
  local cases=(
    "x86|BRIDGE_ALLOWED_ORIGINS=$origins|yes|$origins|x"
    'x86|BRIDGE_AT_LOGON=0|no||x'
    'x64||no||x'
    "x64|BRIDGE_AT_LOGON=1;BRIDGE_ALLOWED_ORIGINS=$origins|yes|$origins|feature"
  )
  local row arch props want_run want_origins removal msi f got what
  for row in "${cases[@]}"; do
    IFS='|' read -r arch props want_run want_origins removal <<<"$row"
    IFS=';' read -r -a props <<<"$props"
    what="$arch${props[*]:+ with ${props[*]}}"
    msi=$out/DeviceControls-$suite-$arch.msi
    msiexec_quiet /i "$(winpath "$msi")" "${props[@]}" || fail "$what: msiexec /i failed"
    wineserver -w
    for f in devicebridge.exe $(cd "$out/$arch" && find examples bridge -type f | sort); do
      cmp -s "$WINEPREFIX/${unix_dir[$arch]}/$f" "$out/$arch/$f" || fail "$what: $f is not installed as packaged"
    done
    got=$(reg_value "$arch" "$run_key" DeviceBridge)
    if [[ $want_run == yes ]]; then
      [[ $got == "\"${install_dir[$arch]}\\devicebridge.exe\"" ]] && pass "$what: the log-on entry is $got" \
        || fail "$what: the log-on entry is '$got'"
    else
      [[ -z $got ]] && pass "$what: no log-on entry" || fail "$what: a log-on entry '$got'"
    fi
    got=$(reg_value "$arch" "$origins_key" AllowedOrigins)
    [[ $got == "$want_origins" ]] && pass "$what: AllowedOrigins is '$got'" \
      || fail "$what: AllowedOrigins is '$got', not '$want_origins'"
    [[ -z $want_origins ]] || check_bridge_serves "$arch" https://b.example https://c.example

    if [[ $removal == feature ]]; then
      msiexec_quiet /i "$(winpath "$msi")" REMOVE=Bridge || fail "$what: msiexec /i REMOVE=Bridge failed"
      wineserver -w
      [[ ! -e $WINEPREFIX/${unix_dir[$arch]}/devicebridge.exe && ! -e $WINEPREFIX/${unix_dir[$arch]}/examples ]] \
        || fail "$what: REMOVE=Bridge left the bridge's files"
      [[ -f $WINEPREFIX/${unix_dir[$arch]}/Wren.ocx ]] || fail "$what: REMOVE=Bridge removed the controls"
      [[ -z $(reg_value "$arch" "$run_key" DeviceBridge) ]] || fail "$what: the log-on entry outlives REMOVE=Bridge"
      [[ -z $(reg_value "$arch" "$origins_key" AllowedOrigins) ]] || fail "$what: AllowedOrigins outlives REMOVE=Bridge"
    fi
    msiexec_quiet /x "$(winpath "$msi")" || fail "$what: msiexec /x failed"
    wineserver -w
    [[ ! -e $WINEPREFIX/${unix_dir[$arch]} ]] || fail "$what: left behind: $(cd "$WINEPREFIX/${unix_dir[$arch]}" && find . -type f)"
    [[ -z $(reg_value "$arch" "$run_key" DeviceBridge) ]] || fail "$what: the log-on entry outlives the uninstall"
    [[ -z $(reg_value "$arch" "$origins_key" AllowedOrigins) ]] || fail "$what: AllowedOrigins outlives the uninstall"
  done
  check_registry_as_before "the bridge: the registry is as before the installs" \
    "the bridge: the registry differs after uninstalling:"
  wineserver -k 2>/dev/null
}

run_part() {
  work=$scratch/$1
  rm -rf "$work" && mkdir -p "$work"
  case $1 in
    build) part_build ;;
    lifecycle) part_lifecycle ;;
    cardlet) part_cardlet ;;
    both-x86-first) part_both x86 ;;
    both-x64-first) part_both x64 ;;
    bridge) part_bridge ;;
    *) echo "unknown part: $1" >&2; exit 2 ;;
  esac
}

if [[ $part == all ]]; then
  for p in build lifecycle cardlet both-x86-first both-x64-first bridge; do run_part "$p"; done
else
  [[ $part == build || -f $out/DeviceControls-$suite-x64.msi ]] || { echo "FAIL: no packages: run the build part first"; exit 1; }
  run_part "$part"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s); files in $scratch"
  exit 1
fi
echo "all package checks of $part passed"
