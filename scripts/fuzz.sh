#!/usr/bin/env bash
# Builds the fuzzing harnesses with clang and libFuzzer (address and undefined-behaviour
# sanitizers on) and runs each for a bounded time, starting from the checked-in corpus in
# fuzz/corpus/<harness> plus what earlier runs found in build-fuzz/corpus/<harness>.
# A broken invariant, crash, leak or hang stops the run and fails it; the input that did it
# is kept in build-fuzz/findings/<harness>/.
#
# A harness whose memory grows past FUZZ_RSS_MB (1024) is stopped too: no input the harnesses
# take may make a reader run away.
#
#   bash scripts/fuzz.sh                      every harness, FUZZ_SECONDS (40) each
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh receive
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

seconds=${FUZZ_SECONDS:-40}
rss_mb=${FUZZ_RSS_MB:-1024}
build=build-fuzz
mapfile -t all_harnesses < <(ls fuzz/corpus)
harnesses=("${@:-${all_harnesses[@]}}")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDAZOV_FUZZ=ON -DDAZOV_SANITIZE=ON -DDAZOV_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# The harnesses make and remove many small files; a memory-backed folder spares the disk.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

root=$PWD
# Leaks inside libspectrum itself are no finding of ours.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for harness in "${harnesses[@]}"; do
  corpus="$root/$build/corpus/$harness"
  findings="$root/$build/findings/$harness"
  # Each harness runs in an empty folder: a file written by a relative name shows up there.
  workdir="$root/$build/run/$harness"
  rm -rf "$workdir"
  mkdir -p "$corpus" "$findings" "$workdir"
  echo "== Fuzzing $harness for $seconds s"
  if ! (cd "$workdir" && "$root/$build/fuzz/${harness}_fuzz" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb="$rss_mb" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$findings/" \
    "$corpus" "$root/fuzz/corpus/$harness"); then
    echo "Fuzzing $harness found a fault; its input is kept in $findings/" >&2
    echo "Replay it with: $build/fuzz/${harness}_fuzz $findings/<file>" >&2
    exit 1
  fi
  if [[ -n $(ls -A "$workdir") ]]; then
    echo "Fuzzing $harness wrote into the current folder: $(ls -A "$workdir")" >&2
    exit 1
  fi
done
