#!/usr/bin/env bash
# Installs what the build and the Wine test bed need on a fresh Debian 12 machine, and
# nothing else. Idempotent: when everything is present it returns without touching apt.
set -euo pipefail

packages=(cmake g++ libgtest-dev mingw-w64 mingw-w64-tools libwine-dev wine wine64
          wine32:i386 xvfb xauth locales clang libclang-rt-14-dev python3 msitools wixl gcab
          osslsigncode openssl chromium fonts-dejavu-core faketime
          libboost1.74-dev nlohmann-json3-dev nodejs
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# npm comes with some builds of nodejs; Debian's own nodejs needs its npm package.
command -v npm > /dev/null || missing+=(npm)

# The bridge's tests drive Chromium and raw WebSocket clients from Node, with the
# packages of bridge/tests/package-lock.json (from npm), installed when the lock changed.
install_node_modules() {
  local tests; tests="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/bridge/tests"
  if ! cmp -s "$tests/package-lock.json" "$tests/node_modules/.installed-lock.json"; then
    echo "bootstrap: installing the bridge tests' node modules"
    (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error &&
       cp package-lock.json node_modules/.installed-lock.json)
  fi
}
if [[ ${#missing[@]} -eq 0 ]]; then install_node_modules; exit 0; fi

echo "bootstrap: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
install_node_modules
