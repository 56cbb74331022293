#!/usr/bin/env bash
# Installs what is missing, builds the program, dazov-cli and the virtual Spectrum (not the
# tests) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)" --target dazov dazov-cli virtual_spectrum
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No desktop display found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Run this from a terminal inside your desktop session, or over 'ssh -X'." >&2
  exit 1
fi
exec build/ui/dazov
