#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the window need; with "run",
# only those that building and running the program need.
# Only missing packages are installed, so a ready machine pays nothing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev
  libspectrum-dev libz80ex-dev pasmo
  fonts-liberation fonts-wine fonts-dejavu-core
)
if [[ ${1:-} != run ]]; then
  packages+=(
    libgtest-dev
    zmakebas fuse-emulator-utils imagemagick
    fuse-emulator-sdl opense-basic
    clang-format
    clang libclang-rt-14-dev llvm
    desktop-file-utils appstream dpkg-dev file lintian man-db
  )
fi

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
