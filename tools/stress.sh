#!/usr/bin/env bash
# Memory under load (not part of the test command): builds a Release binary
# in build-stress/, streams a large message file (STRESS_GB, 2 GB) and a
# binary file of random bytes (STRESS_BINARY_MB, 1024 MB) into a scratch
# folder, scans each headless under /usr/bin/time -v and checks that the peak
# resident memory stays under STRESS_LIMIT_MB (64 MB): memory must not grow
# with the file. Prints the figures; exits non-zero when a limit is passed.
#   tools/stress.sh            STRESS_DIR=/big/disk tools/stress.sh
set -euo pipefail
cd "$(dirname "$0")/.."

gigabytes=${STRESS_GB:-2}
binary_mb=${STRESS_BINARY_MB:-1024}
limit_mb=${STRESS_LIMIT_MB:-64}
jobs=$(nproc 2>/dev/null || echo 2)

bash tools/setup.sh time

cmake -S . -B build-stress -DCMAKE_BUILD_TYPE=Release -DWORDSNIP_TESTS=OFF >/dev/null
cmake --build build-stress -j"$jobs" --target wordsnip >/dev/null
binary=$PWD/build-stress/wordsnip

dir=$(mktemp -d "${STRESS_DIR:-${TMPDIR:-/tmp}}/wordsnip-stress.XXXXXX")
trap 'rm -rf "$dir"' EXIT
need_kb=$(((gigabytes * 1024 + binary_mb) * 1024 * 13 / 10))
free_kb=$(df -Pk "$dir" | awk 'NR == 2 { print $4 }')
if ((free_kb < need_kb)); then
  echo "stress: $dir has $((free_kb / 1024)) MB free, $((need_kb / 1024)) MB needed (set STRESS_DIR)" >&2
  exit 1
fi

# The generator writes in 1 MB blocks: messages with CR LF line ends, one in
# twenty with a hit; or random bytes (seeded) with a CR about every 200.
cat >"$dir/gen.cpp" <<'CPP'
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
int main(int argc, char** argv) {
  const bool binary = std::string(argv[1]) == "binary";
  const unsigned long long total = std::strtoull(argv[2], nullptr, 10);
  std::string block;
  unsigned long long written = 0, n = 0;
  std::mt19937_64 random(1994);
  while (written < total) {
    block.clear();
    while (block.size() < (1u << 20)) {
      if (binary) {
        const unsigned long long r = random();
        for (int i = 0; i < 8; ++i) {
          unsigned char b = static_cast<unsigned char>(r >> (8 * i));
          if (b == 26) b = 'Z';
          if (b < 2) b = '\r';
          block += static_cast<char>(b);
        }
        continue;
      }
      ++n;
      block += "Msg #" + std::to_string(n) + "  Conf: (3) Chit-Chat  Date: 03-12-94 18:22\r\n";
      block += "From: SYSOP\r\nTo:   ALL\r\nSubj: Weekly notes " + std::to_string(n % 97) + "\r\n";
      block += "The new modem connects at full speed after three weeks of fiddling.\r\n";
      block += n % 20 == 0 ? "Thanks to Lee Smith for the init string.\r\n" : "Thanks to everyone for the init string.\r\n";
      block += "--- End of message\r\n\r\n";
    }
    if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) return 1;
    written += block.size();
  }
  return 0;
}
CPP
c++ -O2 -o "$dir/gen" "$dir/gen.cpp"
# The binary file's section starts a message at every non-empty line and ends
# it at a line that begins with byte 128: long, often over-long messages.
printf 'TXT\r\nMsg #\r\nSubj:\r\n--- End of message\r\nBIN\r\n\r\nS\r\n\200\r\n~~\r\nSmith\r\nLee\r\nJo Ann\r\nA\r\n' \
  >"$dir/WORDSNIP.DAT"

status=0
run_one() {
  local name=$1 kind=$2 bytes=$3 keys=$4
  echo "stress: writing $name ($((bytes / 1048576)) MB)"
  "$dir/gen" "$kind" "$bytes" >"$dir/$name"
  printf '%b' "$keys" >"$dir/keys"
  (cd "$dir" && /usr/bin/time -v -o time.txt "$binary" "$name" <keys >screen.txt) || true
  local peak_kb seconds
  peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$dir/time.txt")
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$dir/time.txt")
  echo "stress: $name: peak resident $((peak_kb / 1024)) MB ($peak_kb kB), wall clock $seconds"
  grep -E 'WORDSNIPPER SEARCH|Messages searched' "$dir/screen.txt" | sed 's/^/    /' || true
  ls -l "$dir" | awk '/SRT|SUB|LFT/ { print "    " $5 " bytes " $9 }'
  if ((peak_kb >= limit_mb * 1024)); then
    echo "stress: $name: over the limit of $limit_mb MB" >&2
    status=1
  fi
  rm -f "$dir/$name" "$dir"/*SRT.* "$dir"/*SUB.* "$dir"/*LFT.*
}

run_one capture.txt text $((gigabytes * 1073741824)) 'FN\r'
run_one noise.bin binary $((binary_mb * 1048576)) 'F\r'
exit "$status"
