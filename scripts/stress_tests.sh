#!/usr/bin/env bash
# Runs the tests that drive Fuse, pseudo-terminals and the virtual Spectrum again and again
# while busy loops keep every core loaded, as on a CI machine shared with heavy jobs; stops at
# the first failure, whose output ctest prints.
#   scripts/stress_tests.sh [RUNS]    (20 runs unless told)
# BUILD_DIR names the build (build unless told), STRESS_PER_CORE how many busy loops each
# core gets (2 unless told), TESTS the ctest -R pattern of the tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${BUILD_DIR:-build}
pattern=${TESTS:-Fuse|TransferOverPty|VirtualSpectrum|CliTransfer|CliCartridgeTransfer}
export QT_QPA_PLATFORM=offscreen
# The tests find the ROMs in ../shared/roms, or wherever DAZOV_ROMS names.

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_loops EXIT
trap "exit 130" INT TERM
for ((i = 0; i < $(nproc) * ${STRESS_PER_CORE:-2}; ++i)); do
  (while :; do :; done) &
  loops+=($!)
done

for ((run = 1; run <= runs; ++run)); do
  started=$SECONDS
  if ! (cd "$build" && ctest --output-on-failure --timeout 900 -R "$pattern" >"ctest-stress.log" 2>&1); then
    cat "$build/ctest-stress.log"
    echo "== Run $run of $runs failed under load (after $((run - 1)) passed)"
    exit 1
  fi
  summary=$(grep -E "tests passed|tests failed" "$build/ctest-stress.log" || true)
  echo "== Run $run of $runs passed in $((SECONDS - started)) s: $summary"
  # A Fuse test that passed after Fuse died from a signal says so only in ctest's full log.
  grep -h "Fuse died from signal" "$build/Testing/Temporary/LastTest.log" | cut -c1-120 || true
done
echo "== All $runs runs passed under load"
