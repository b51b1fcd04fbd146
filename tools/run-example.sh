#!/usr/bin/env bash
# Installs what the program needs, builds it into build/ and starts it on the
# bundled example. The example runs on a copy in scratch/example, so the
# report files it writes never land in the checkout.
#   bash tools/run-example.sh            the bulletin-board capture bbs.cap
#   bash tools/run-example.sh mail.txt   the mail digest
set -euo pipefail
cd "$(dirname "$0")/.."

# The program's build dependencies alone, and the program alone: no tests,
# benchmarks or fuzz targets (tools/test.sh installs and builds those).
bash tools/setup.sh --program
cmake -S . -B build
cmake --build build --target wordsnip -j"$(nproc 2>/dev/null || echo 2)"

scratch=scratch/example
rm -rf "$scratch"
mkdir -p "$scratch"
cp examples/WORDSNIP.DAT examples/bbs.cap examples/mail.txt "$scratch"/

message_file=${1:-bbs.cap}
status=0
(cd "$scratch" && ../../build/wordsnip "$message_file") || status=$?
shopt -s nullglob
reports=("$scratch"/*SRT.* "$scratch"/*SUB.* "$scratch"/*LFT.*)
echo
if [[ ${#reports[@]} -gt 0 ]]; then
  echo "The report files of this run are in $scratch/:"
  ls -l -- "${reports[@]}"
else
  echo "No report files: the run ended before the search."
fi
exit "$status"
