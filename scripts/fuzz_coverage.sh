#!/usr/bin/env bash
# Prints how many lines of engine/, formats/ and spectrum/ the fuzzing corpora reach: the checked-in
# corpus and whatever scripts/fuzz.sh has gathered in build-fuzz/corpus. A figure to read,
# not a test. Harnesses named on the command line are measured alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

root=$PWD
build=build-coverage
# Sources keep their full paths in the coverage data, so the report can pick them out.
unset CCACHE_BASEDIR
mapfile -t all_harnesses < <(ls fuzz/corpus)
harnesses=("${@:-${all_harnesses[@]}}")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDAZOV_FUZZ=ON -DDAZOV_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

profiles="$root/$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
binaries=()
for harness in "${harnesses[@]}"; do
  binary="$root/$build/fuzz/${harness}_fuzz"
  corpora=("$root/fuzz/corpus/$harness")
  if [[ -d build-fuzz/corpus/$harness ]]; then corpora+=("$root/build-fuzz/corpus/$harness"); fi
  workdir=$(mktemp -d)
  # -runs=0: each corpus input is run once, nothing new is tried.
  (cd "$workdir" && LLVM_PROFILE_FILE="$profiles/$harness.profraw" \
    "$binary" -runs=0 "${corpora[@]}" 2>/dev/null) || true
  rm -rf "$workdir"
  llvm-profdata merge -sparse "$profiles/$harness.profraw" -o "$profiles/$harness.profdata"
  echo "== $harness ($(find "${corpora[@]}" -type f | wc -l) inputs)"
  llvm-cov report "$binary" -instr-profile="$profiles/$harness.profdata" \
    "$root/engine" "$root/formats" "$root/spectrum" | tail -n 1
  binaries+=("$binary")
done

llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"
objects=()
for binary in "${binaries[@]:1}"; do objects+=(-object "$binary"); done
echo "== all harnesses together, file by file"
llvm-cov report "${binaries[0]}" "${objects[@]}" -instr-profile="$profiles/all.profdata" \
  "$root/engine" "$root/formats" "$root/spectrum"
