#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the window need.
# Only missing packages are installed, so a ready machine pays nothing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev
  zmakebas fuse-emulator-utils libspectrum-dev imagemagick
  fonts-liberation fonts-wine fonts-dejavu-core
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
else
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
