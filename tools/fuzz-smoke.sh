#!/usr/bin/env bash
# The short fuzzing run of the test command: builds the libFuzzer targets
# (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in build-fuzz/ and
# runs each for FUZZ_SECONDS (20) on a copy of its seed corpus in
# fuzz/corpus/<target>/; the input target's seeds (small archives of each
# format and compression) are made by fuzz_input_seeds instead, the bases
# target's (small QWK and FidoNet packets) and the jam and msg targets' (small
# JAM bases, stored messages) by fuzz_bases_seeds. An input that
# breaks a check is kept in build-fuzz/artifacts/ and the script fails. Then
# the scan and input targets, which run threads, replay their inputs under
# ThreadSanitizer (build-fuzz-tsan/). Skipped when clang++ is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
targets=(line_reader data_file scan input bases jam msg)
jobs=$(nproc 2>/dev/null || echo 2)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-smoke: clang++ is not installed; skipped"
  exit 0
fi

CXX=clang++ cmake -S . -B build-fuzz -DWORDSNIP_FUZZ=ON -DWORDSNIP_SANITIZE=ON -DWORDSNIP_TESTS=OFF \
  -DWORDSNIP_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]/#/fuzz_}" fuzz_input_seeds fuzz_bases_seeds

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  if [[ $target == input ]]; then
    build-fuzz/fuzz/fuzz_input_seeds "$work/$target"
  elif [[ $target == bases || $target == jam || $target == msg ]]; then
    build-fuzz/fuzz/fuzz_bases_seeds "$work/$target" "$target"
  else
    cp fuzz/corpus/"$target"/* "$work/$target/"
  fi
  echo "fuzz-smoke: $target for ${seconds} s"
  # A single allocation may reach 8 GB: libarchive reserves read-ahead room as
  # large as a header claims (a cpio name of 4 GB in a file of 1 KB), room
  # that nothing fills. What the process holds stays under the 2 GB limit.
  if ! build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=60 -malloc_limit_mb=8192 -rss_limit_mb=2048 \
      -artifact_prefix=build-fuzz/artifacts/"$target"- "$work/$target" >"$work/$target.log" 2>&1; then
    tail -n 30 "$work/$target.log"
    echo "fuzz-smoke: $target failed; the input is in build-fuzz/artifacts/ (keep it in tests/fuzz_regressions/$target/)"
    status=1
  else
    grep -E '^#[0-9]+.*DONE' "$work/$target.log" || tail -n 1 "$work/$target.log"
  fi
done

# The scan target frames on threads and the input target decompresses on
# one: the corpus that each one's run above grew and the inputs of past
# faults, each once, under ThreadSanitizer (the threads would race on
# libFuzzer's counters, so that build has none and replays).
CXX=clang++ cmake -S . -B build-fuzz-tsan -DWORDSNIP_FUZZ=ON -DWORDSNIP_SANITIZE=thread -DWORDSNIP_TESTS=OFF \
  -DWORDSNIP_WERROR=ON >/dev/null
cmake --build build-fuzz-tsan -j"$jobs" --target fuzz_scan fuzz_input
for target in scan input; do
  echo "fuzz-smoke: $target under ThreadSanitizer, its grown corpus and past faults replayed"
  inputs=("$work/$target"/*)
  if [[ -d tests/fuzz_regressions/$target ]]; then inputs+=(tests/fuzz_regressions/"$target"/*); fi
  if ! TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} build-fuzz-tsan/fuzz/fuzz_"$target" \
      "${inputs[@]}" >"$work/$target-tsan.log" 2>&1; then
    tail -n 40 "$work/$target-tsan.log"
    echo "fuzz-smoke: $target failed under ThreadSanitizer"
    status=1
  else
    echo "fuzz-smoke: $(grep -c '^Running:' "$work/$target-tsan.log") inputs replayed"
  fi
done
exit "$status"
