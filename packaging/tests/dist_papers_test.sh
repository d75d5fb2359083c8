#!/usr/bin/env bash
# The release folder as scripts/package.sh leaves it: signed with RFC 3161 time stamps
# from a local time-stamp authority, SHA256SUMS lists and verifies every file,
# RELEASE-NOTES.md is this version's CHANGELOG.md section, LICENSE, docs and examples
# are there, the stand-ins are in testkit/ only; then a signed run whose time-stamp
# authority cannot be reached fails and leaves that folder exactly as it was.
#
# dist_papers_test.sh   (from the source tree, after scripts/build.sh)
set -uo pipefail
cd "$(dirname "$0")/../.."
exec </dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

scratch=$PWD/build/dist-test
rm -rf "$scratch" && mkdir -p "$scratch"
out=$scratch/release/dist
suite=$(cat build/win32/suite_version.txt)

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$scratch/key.pem" -out "$scratch/cert.pem" \
  -days 2 -subj "/CN=Throw-away release test" >/dev/null 2>&1 || { echo "openssl could not make a certificate"; exit 1; }
printf 'not-a-real-secret' >"$scratch/password"
openssl pkcs12 -export -inkey "$scratch/key.pem" -in "$scratch/cert.pem" -out "$scratch/signer.pfx" \
  -passout "file:$scratch/password" || exit 1

python3 packaging/tests/local_tsa.py "$scratch/tsa" >"$scratch/tsa.url" 2>"$scratch/tsa.log" &
tsa_pid=$!
trap 'kill $tsa_pid 2>/dev/null' EXIT
for _ in $(seq 50); do [[ -s $scratch/tsa.url ]] && break; sleep 0.1; done
tsa_url=$(head -n 1 "$scratch/tsa.url")
[[ -n $tsa_url ]] || { cat "$scratch/tsa.log"; echo "FAIL: the local time-stamp authority did not start"; exit 1; }

package() {
  scripts/package.sh --no-build --out "$out" --work "$scratch/work" \
    --sign "$scratch/signer.pfx" --password-file "$scratch/password" "$@"
}
if ! package --timestamp "$tsa_url" >"$scratch/package.log" 2>&1; then
  cat "$scratch/package.log"
  echo "FAIL: scripts/package.sh with time stamps from $tsa_url"
  exit 1
fi

# -- every signature carries a time stamp of the authority
while IFS= read -r f; do
  if osslsigncode verify -CAfile "$scratch/cert.pem" -TSA-CAfile "$scratch/tsa/tsa-cert.pem" -in "$f" \
       >"$scratch/verify.log" 2>&1 && grep -q '^Timestamp Server Signature verification: ok' "$scratch/verify.log"; then
    pass "${f#"$out"/} is signed and time-stamped"
  else
    fail "${f#"$out"/} has no verified time stamp"; tail -n 20 "$scratch/verify.log"
  fi
done < <(find "$out" \( -name '*.ocx' -o -name '*.exe' -o -name '*.cab' -o -name '*.msi' \) ! -path "$out/testkit/*" | sort)

# -- SHA256SUMS: verifies from inside the folder and names every other file
if (cd "$out" && sha256sum -c --quiet SHA256SUMS); then pass "sha256sum -c SHA256SUMS"; else fail "SHA256SUMS does not verify"; fi
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$out/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$out" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
[[ $listed == "$present" ]] || fail "SHA256SUMS does not list exactly the folder's files: $(diff <(echo "$listed") <(echo "$present") | head)"

# -- RELEASE-NOTES.md: this version's section of CHANGELOG.md, without its heading
grep -q "^## $suite\$" CHANGELOG.md || fail "CHANGELOG.md has no section for $suite"
section=$(awk -v h="## $suite" '$0 == h {on = 1; next} /^## / {on = 0} on' CHANGELOG.md)
if [[ ! -f $out/RELEASE-NOTES.md ]]; then
  fail "no RELEASE-NOTES.md"
else
  [[ $(head -n 1 "$out/RELEASE-NOTES.md") == *" $suite: release notes" ]] || fail "RELEASE-NOTES.md is not headed with $suite"
  diff <(sed '1,2d' "$out/RELEASE-NOTES.md") <(printf '%s\n' "$section" | sed -e '/./,$!d' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}') \
    >"$scratch/notes.diff" && pass "RELEASE-NOTES.md is the CHANGELOG.md section of $suite" \
    || { fail "RELEASE-NOTES.md differs from CHANGELOG.md's section"; head -n 20 "$scratch/notes.diff"; }
fi

# -- LICENSE, docs and examples as in the tree
for f in LICENSE docs/*.md examples/*.html; do
  [[ $f == docs/CONTRIBUTING.md ]] && continue
  cmp -s "$f" "$out/$f" || fail "$f is not in the release as in the tree"
done
[[ ! -e $out/docs/CONTRIBUTING.md && ! -e $out/examples/tests ]] || fail "the release carries the developers' CONTRIBUTING.md or test pages"

# -- the stand-ins: in testkit/<arch>/ with its README, nowhere else, in no MSI
mapfile -t standins < <(python3 packaging/controls.py standins | tr ',' '\n' | grep -vx -- '-')
[[ ${#standins[@]} -gt 0 ]] || fail "controls.tsv names no stand-ins"
[[ -s $out/testkit/README.md ]] && grep -qi 'never to be deployed' "$out/testkit/README.md" \
  || fail "testkit/README.md is missing or does not say the stand-ins are never deployed"
for s in "${standins[@]}"; do
  for arch in x86 x64; do
    [[ -f $out/testkit/$arch/$s ]] || fail "testkit/$arch/$s is missing"
  done
  stray=$(cd "$out" && find . -iname "$s" ! -path './testkit/*' -printf '%P ')
  [[ -z $stray ]] && pass "$s is in testkit/ only" || fail "$s outside testkit/: $stray"
  for msi in "$out"/DeviceControls-*.msi; do
    ! msiinfo export "$msi" File | tr -d '\r' | grep -qi "$s" || fail "$(basename "$msi") installs $s"
  done
done

# -- a time-stamp authority that does not answer: non-zero, the release folder untouched
snapshot() { (cd "$out" && find . -printf '%P %y %m %s\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
snapshot >"$scratch/before.txt"
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# Through the environment variable this time, as a release machine may set it.
if PACKAGE_TIMESTAMP_URL=http://127.0.0.1:$closed_port/ package >"$scratch/failing.log" 2>&1; then
  fail "package.sh succeeded with an unreachable time-stamp authority"
else
  grep -q 'signing .* failed' "$scratch/failing.log" && pass "an unreachable time-stamp authority fails the run" \
    || { fail "the failing run did not fail in signing:"; tail -n 20 "$scratch/failing.log"; }
fi
snapshot >"$scratch/after.txt"
if cmp -s "$scratch/before.txt" "$scratch/after.txt"; then
  pass "the release folder is as it was, byte for byte"
else
  fail "the failed run changed the release folder:"; diff "$scratch/before.txt" "$scratch/after.txt" | head -n 20
fi
leftover=$(cd "$scratch/release" && ls -A | grep -vx dist)
[[ -z $leftover ]] || fail "the failed run left $leftover beside the release folder"

if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s); files in $scratch"
  exit 1
fi
rm -rf "$scratch"
echo "all release-folder checks passed"
