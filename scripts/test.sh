#!/usr/bin/env bash
# Installs what is missing, then builds the project twice and runs every test in each:
# once with warnings treated as errors, once with the address and undefined sanitizers;
# then fuzzes the engine and the conversions for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Every C++ source keeps the checked-in clang-format style.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Tests that make a real window draw it off screen.
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Each build's test count, for the closing line.
declare -A passed
run_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300) | tee "$dir/ctest.log"
  passed[$dir]=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$dir/ctest.log")
}

run_build build-test -DDAZOV_WERROR=ON
run_build build-sanitize -DDAZOV_WERROR=ON -DDAZOV_SANITIZE=ON

if command -v clang++ >/dev/null; then
  bash scripts/fuzz.sh
  fuzzing="$(ls fuzz/corpus | wc -l) harnesses fuzzed for ${FUZZ_SECONDS:-40} s each, nothing found"
else
  echo "clang++ not found: the fuzzing step is skipped (the corpus was replayed above)" >&2
  fuzzing="fuzzing skipped (no clang++)"
fi
echo "== All passed: ${passed[build-test]} tests in build-test, ${passed[build-sanitize]} in build-sanitize; $fuzzing"
