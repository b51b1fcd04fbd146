#!/usr/bin/env bash
# Builds wordsnip and runs every test: a normal build in build/ with warnings
# as errors, then an AddressSanitizer + UndefinedBehaviorSanitizer build in
# build-asan/, then a ThreadSanitizer build in build-tsan/ of the tests of the
# threaded code, then the short fuzzing run when its script is present.
# Needs no terminal and no standard input; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export TERM=${TERM:-xterm-256color}

step() { printf '\n=== %s\n' "$*"; }

step "normal build (build/)"
cmake -S . -B build -DWORDSNIP_WERROR=ON -DWORDSNIP_TESTS=ON
cmake --build build -j"$jobs"
step "tests (build/)"
(cd build && ctest --output-on-failure --no-tests=error -j"$jobs" </dev/null)

step "sanitizer build (build-asan/)"
cmake -S . -B build-asan -DWORDSNIP_SANITIZE=ON -DWORDSNIP_WERROR=ON -DWORDSNIP_TESTS=ON
cmake --build build-asan -j"$jobs"
step "tests (build-asan/)"
(cd build-asan && ctest --output-on-failure --no-tests=error -j"$jobs" </dev/null)

# The threaded code: the scan on threads against the one-thread pass, the
# segments, the batch jobs, signals and faults met while threads run.
step "thread sanitizer build (build-tsan/)"
cmake -S . -B build-tsan -DWORDSNIP_SANITIZE=thread -DWORDSNIP_WERROR=ON -DWORDSNIP_TESTS=ON
cmake --build build-tsan -j"$jobs"
step "tests of the threaded code (build-tsan/)"
(cd build-tsan && ctest --output-on-failure --no-tests=error -j"$jobs" \
  -R '^(ScanThreads|ScanDifferential|SegmentCuts|MatcherDiff|Batch|Edges|Faults|Compressed|Archives|Damaged|Streams|Paths|Unique|IdentitiesInOrder|HtmlThreads|BasesAhead|BasePieces|HtmlPages|JamMsgE2e|BasesE2e)\.' </dev/null)

if [[ -f tools/fuzz-smoke.sh ]]; then
  step "fuzzing smoke run"
  bash tools/fuzz-smoke.sh </dev/null
fi

step "all tests passed"
