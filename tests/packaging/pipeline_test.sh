#!/usr/bin/env bash
# The README's archive spread over several machines, in its single-machine
# form: one batch per folder, two at a time (xargs -P2 where the README has
# GNU parallel over ssh), the JSON Lines gathered and their totals added up
# with jq, give the totals of one batch over every file. Skipped (77)
# without jq.
#   pipeline_test.sh WORDSNIP_BINARY EXAMPLES_FOLDER
set -euo pipefail
command -v jq >/dev/null 2>&1 || { echo "jq is not installed: skipped"; exit 77; }
binary=$1 examples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/captures/board" "$scratch/captures/mail" "$scratch/captures/old"
ln -s "$binary" "$scratch/bin/wordsnip"
export PATH=$scratch/bin:$PATH
cp "$examples/WORDSNIP.DAT" "$scratch/"
cp "$examples/bbs.cap" "$scratch/captures/board/bbs.cap"
cp "$examples/bbs.cap" "$scratch/captures/old/night.cap"
cp "$examples/mail.txt" "$scratch/captures/mail/digest.cap"
touch "$scratch/captures/old/empty.cap"
cd "$scratch"
# A copy for one batch over every file, so that it meets no report file of the
# pipeline's.
mkdir one && cp -r WORDSNIP.DAT captures one/

# The pipeline of the README, with xargs in place of parallel.
find captures -name '*.cap' -printf '%h\n' | sort -u |
  xargs -P2 -I{} sh -c 'wordsnip --batch --json {}/*.cap' >runs.jsonl || true
add_totals='map(select(.type == "total")) | {files: map(.files) | add, failed: map(.failed) | add,
  messages: map(.messages) | add, messages_with_hits: map(.messages_with_hits) | add,
  names_matched: map(.names_matched) | add}'
spread=$(jq -c -s "$add_totals" runs.jsonl)

whole=$(cd one && { wordsnip --batch --json captures/*/*.cap || true; } | jq -c -s "$add_totals")

echo "spread: $spread"
echo "whole:  $whole"
[[ $(jq '.files' <<<"$spread") == 4 ]] || { echo "FAIL: not every file was searched"; exit 1; }
[[ $spread == "$whole" ]] || { echo "FAIL: the totals differ"; exit 1; }
# The file objects come whole, one per file, whatever the jobs' order.
[[ $(jq -s 'map(select(.type == "file")) | length' runs.jsonl) == 4 ]] || { echo "FAIL: file objects"; exit 1; }
