#!/usr/bin/env bash
# Installs what the build and the Wine test bed need on a fresh Debian 12 machine, and
# nothing else. Idempotent: when everything is present it returns without touching apt.
set -euo pipefail

packages=(cmake g++ libgtest-dev mingw-w64 mingw-w64-tools libwine-dev wine wine64
          wine32:i386 xvfb xauth locales clang libclang-rt-14-dev python3 msitools wixl gcab
          osslsigncode openssl chromium fonts-dejavu-core faketime)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
