#!/usr/bin/env bash
# A long fuzzing run of one target:  tools/fuzz.sh TARGET SECONDS [JOBS]
#   TARGET: line_reader, data_file or scan;  JOBS: parallel workers (half the CPUs).
# The corpus grows in build-fuzz/corpus/TARGET/ (seeded from fuzz/corpus/TARGET/)
# and is kept between runs; inputs that break a check land in
# build-fuzz/artifacts/TARGET/. Replay one with
#   build-fuzz/fuzz/fuzz_TARGET FILE
# and once the fault is fixed keep it in tests/fuzz_regressions/TARGET/, where
# the test command replays it. Add new finds to the seeds with
#   build-fuzz/fuzz/fuzz_TARGET -merge=1 fuzz/corpus/TARGET build-fuzz/corpus/TARGET
# only when they are small and few.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 2 ]]; then
  echo "usage: tools/fuzz.sh line_reader|data_file|scan SECONDS [JOBS]" >&2
  exit 2
fi
target=$1
seconds=$2
cpus=$(nproc 2>/dev/null || echo 2)
workers=${3:-$(((cpus + 1) / 2))}
if [[ ! -d fuzz/corpus/$target ]]; then
  echo "fuzz: no target $target (line_reader, data_file, scan)" >&2
  exit 2
fi

CXX=clang++ cmake -S . -B build-fuzz -DWORDSNIP_FUZZ=ON -DWORDSNIP_SANITIZE=ON -DWORDSNIP_TESTS=OFF \
  -DWORDSNIP_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$cpus" --target fuzz_"$target"

corpus=build-fuzz/corpus/$target
artifacts=build-fuzz/artifacts/$target
mkdir -p "$corpus" "$artifacts"
cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
echo "fuzz: $target for $seconds s with $workers workers; corpus $corpus, faults in $artifacts/"
exec build-fuzz/fuzz/fuzz_"$target" -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" -timeout=60 \
  -artifact_prefix="$artifacts"/ "$corpus"
