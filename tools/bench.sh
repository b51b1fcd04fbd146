#!/usr/bin/env bash
# The scan-speed benchmark: wordsnip beside cp, wc -l, grep, ripgrep and ugrep
# on one generated capture, each the median of RUNS runs with a warm cache.
#
#   tools/bench.sh [--size 200M] [--runs 5] [--build DIR] [--work DIR] [--out FILE] [--no-tmux]
#                  [--binary WORDSNIP] [--targets-only] [--compressed-only]
#
# It installs ripgrep, ugrep and time (tools/setup.sh) when missing, builds a
# Release binary with the benchmarks (in --build, default build-bench), writes
# the capture and the name lists (10, 100, 1,000, 10,000 names) into --work
# (default /tmp/wordsnip-bench), and prints two tables in Markdown (the
# tools side by side, then the targets against their floors); --out also
# saves them to a file. Last, one run inside tmux (80x25, the terminal front
# end) is set against the same run headless. --binary takes a Release
# binary built before instead of building one; --targets-only gives the
# second table alone (with cp and wc -l).
# Then the capture compressed with gzip and with zstd is searched with -z
# (100 names, --batch -q) beside its decompressor alone (`gzip -dc`,
# `zstd -dc` into /dev/null); --compressed-only gives that table alone.
# --html-render gives the HTML report's render time alone (below).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
size=200M
runs=5
build="$here/build-bench"
work=/tmp/wordsnip-bench
out=""
tmux_run=1
binary=""
only_targets=0
compressed_only=0
html_render=0
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-tmux) tmux_run=0; shift ;;
    --binary) binary=$2; shift 2 ;;
    --targets-only) only_targets=1; tmux_run=0; shift ;;
    --compressed-only) compressed_only=1; tmux_run=0; shift ;;
    --html-render) html_render=1; shift ;;
    *) echo "usage: $0 [--size 200M] [--runs 5] [--build DIR] [--work DIR] [--out FILE] [--no-tmux] [--binary WORDSNIP] [--targets-only] [--compressed-only] [--html-render]" >&2; exit 2 ;;
  esac
done

# The HTML report in a browser (--html-render): a page of the largest size
# (5,000 messages) from a generated capture with 10,000 names, ALL mode,
# loaded in headless chromium driven by its DevTools protocol; the time from
# navigation to the load event by the page's performance entries, the median
# of RUNS loads, against its bound. The driver, tests/page_load_time, is
# built with the tests; with --binary it is taken from beside the binary.
if [ "$html_render" = 1 ]; then
  bash "$here/tools/setup.sh" chromium
  if [ -n "$binary" ]; then
    build=$(cd "$(dirname "$binary")" && pwd)
  else
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWORDSNIP_BENCH=ON -DWORDSNIP_TESTS=ON >/dev/null
    cmake --build "$build" -j"$(nproc)" --target wordsnip gen-capture page_load_time >/dev/null
  fi
  render_bound_ms=3000
  mkdir -p "$work/html"
  rm -f "$work/html"/BENCHSRT.CAP*
  "$build/tools/gen-capture" --seed 1 --size 30M --names 10000 "$work/html"
  (cd "$work/html" && "$build/wordsnip" --batch -a -q --html BENCH.CAP)
  page="$work/html/BENCHSRT.CAP.HTM"
  [ -f "$work/html/BENCHSRT.CAP.2.HTM" ] || { echo "the capture gives no full page of 5,000 messages" >&2; exit 1; }
  ms=$("$build/tests/page_load_time" "$page" "$runs")
  row=$(awk -v b="$(stat -c %s "$page")" -v m="$(grep -c '<article' "$page")" -v t="$ms" -v bound="$render_bound_ms" \
    'BEGIN { printf "| first page: %d messages, %.1f MB | %d | %d | %s |", m, b / 1e6, t, bound, t <= bound ? "yes" : "NO" }')
  report_render() {
    echo "HTML report in headless chromium ($(chromium --version 2>/dev/null | head -1)), median of $runs loads:"
    echo
    echo "| page | navigation to load event, ms | bound, ms | within |"
    echo "|---|---:|---:|---|"
    echo "$row"
  }
  report_render
  if [ -n "$out" ]; then report_render >"$out"; fi
  exit 0
fi

bash "$here/tools/setup.sh" ripgrep ugrep time gzip zstd

if [ -n "$binary" ]; then  # a binary built before (its gen-capture in tools/ beside it)
  build=$(cd "$(dirname "$binary")" && pwd)
else
  echo "building a Release binary in $build" >&2
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWORDSNIP_BENCH=ON -DWORDSNIP_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target wordsnip gen-capture gen-bases >/dev/null
fi
wordsnip="$build/wordsnip"
gen="$build/tools/gen-capture"

counts=(10 100 1000 10000)
mkdir -p "$work"
cap="$work/BENCH.CAP"
echo "writing a $size capture in $work" >&2
"$gen" --seed 1 --size "$size" --names 10000 "$work"
for n in "${counts[@]}"; do
  mkdir -p "$work/n$n"
  ln -f "$cap" "$work/n$n/BENCH.CAP"
  "$gen" --seed 1 --names "$n" --no-capture "$work/n$n"
done
bytes=$(stat -c %s "$cap")
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
cat "$cap" >/dev/null  # warm the cache

# median_of CMD...: runs the command RUNS times (after one warm-up run) and
# prints the median wall time in seconds. Before each run, `sync` writes out
# what the run before left dirty, so that no run pays for another's writes.
median_of() {
  "$@" >/dev/null 2>&1 || true
  local times=() i start end
  for ((i = 0; i < runs; i++)); do
    sync
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# The commands. Search tools write their output to a file, never to /dev/null.
run_cp() { cp "$cap" "$work/copy"; }
run_wc() { wc -l "$cap" >"$work/wc.txt"; }
run_grep() { LC_ALL=C grep -F -w -i -f "$work/n$1/names.txt" "$cap" >"$work/grep.txt"; }
run_rg() { rg -F -w -i -f "$work/n$1/names.txt" "$cap" >"$work/rg.txt"; }
run_ugrep() { ugrep -a -F -w -i -f "$work/n$1/names.txt" "$cap" >"$work/ugrep.txt"; }
# Keys: F subject file on, N ALL mode, L leftover file on, Enter starts; the
# final wait ends at the end of the key script.
run_wordsnip() { (cd "$work/n$1" && printf '%s\r' "$2" | "$wordsnip" BENCH.CAP >screen.txt); }
peak_rss() {
  (cd "$work/n$1" && printf '%s\r' "$2" | /usr/bin/time -f %M "$wordsnip" BENCH.CAP 2>&1 >/dev/null | tail -1)
}

rows=()
add_row() {  # tool names mode seconds rss
  rows+=("$1|$2|$3|$4|$5")
}

echo "cp, wc" >&2
t_cp=$(median_of run_cp)
if [ "$compressed_only" = 0 ]; then
t_wc=$(median_of run_wc)
add_row "cp" "-" "-" "$t_cp" "-"
add_row "wc -l" "-" "-" "$t_wc" "-"
declare -A fastest
for n in "${counts[@]}"; do
  [ "$only_targets" = 1 ] && break
  echo "search tools, $n names" >&2
  best=""
  for tool in grep rg ugrep; do
    t=$(median_of "run_$tool" "$n")
    add_row "$tool" "$n" "-" "$t" "-"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  fastest[$n]=$best
  for mode in FIRST ALL; do
    echo "wordsnip, $n names, $mode" >&2
    keys=FL
    [ "$mode" = ALL ] && keys=FNL
    t=$(median_of run_wordsnip "$n" "$keys")
    add_row "wordsnip" "$n" "$mode" "$t" "$(peak_rss "$n" "$keys")"
  done
done
fi

# The compressed captures beside their decompressors: the same capture,
# 100 names, results file only.
run_decompress() { "$1" -dc "$work/n100/BENCH.CAP.$2" >/dev/null; }
run_wordsnip_z() { (cd "$work/n100" && "$wordsnip" --batch -z -q "BENCH.CAP.$1"); }
compressed_rows=()
if [ "$only_targets" = 0 ]; then
echo "compressed captures" >&2
gzip -c "$cap" >"$work/n100/BENCH.CAP.gz"
zstd -q -c "$cap" >"$work/n100/BENCH.CAP.zst"
for kind in gz:gzip zst:zstd; do
  suffix=${kind%%:*}
  tool=${kind#*:}
  cat "$work/n100/BENCH.CAP.$suffix" >/dev/null
  t_tool=$(median_of run_decompress "$tool" "$suffix")
  t_ws=$(median_of run_wordsnip_z "$suffix")
  rss=$(cd "$work/n100" && /usr/bin/time -f %M "$wordsnip" --batch -z -q "BENCH.CAP.$suffix" 2>&1 >/dev/null | tail -1)
  compressed_rows+=("$suffix|$tool -dc|$t_tool|$t_ws|$rss|$(stat -c %s "$work/n100/BENCH.CAP.$suffix")")
done
fi

# Fields and filters side by side (100 names, batch): without them, with
# the entries and a filter on the sender and the addressee of the generated
# capture (which passes most messages), and the hit records.
fields_rows=()
if [ "$only_targets" = 0 ] && [ "$compressed_only" = 0 ]; then
echo "fields and filters" >&2
printf '[gen]\nextensions = ["CAP"]\nfrom = "From:"\nto = "To:"\nnumber = "Msg #"\nheader_lines = 2\n' \
  >"$work/n100/wordsnip.toml"
run_batch() { (cd "$work/n100" && "$wordsnip" --batch "$@" BENCH.CAP >batch.txt); }
t_plain=$(median_of run_batch)
fields_rows+=("batch|$t_plain")
fields_rows+=("batch --from=e --to=all|$(median_of run_batch --from=e --to=all)")
fields_rows+=("batch --hits|$(median_of run_batch --hits)")
fi

# Message bases: a QWK packet and a FidoNet packet of about 200 MB (whatever
# --size says) beside the same messages as a text capture of the layout they
# are rendered in, 1,000 names, --batch, the default threads; the base and
# the text are run in turn, and each gets the median of its runs.
bases_rows=()
if [ "$only_targets" = 0 ] && [ "$compressed_only" = 0 ]; then
echo "message bases" >&2
run_base() { (cd "$work/$1" && "$wordsnip" --batch --format="$1" "BENCH.${1^^}" >batch.txt); }
run_base_text() { (cd "$work/$1" && "$wordsnip" --batch BENCH.TXT >batch.txt); }
base_rss() { (cd "$work/$1" && /usr/bin/time -f %M "$wordsnip" --batch "${@:2}" 2>&1 >/dev/null | tail -1); }
one_time() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
for kind in qwk pkt; do
  mkdir -p "$work/$kind"
  "$build/tools/gen-bases" --seed 1 --size "$size" --names 1000 --format "$kind" "$work/$kind"
  cat "$work/$kind"/BENCH.* >/dev/null
  run_base "$kind"
  run_base_text "$kind"
  base_times=()
  text_times=()
  for ((i = 0; i < runs; i++)); do
    sync
    base_times+=("$(one_time run_base "$kind")")
    sync
    text_times+=("$(one_time run_base_text "$kind")")
  done
  bases_rows+=("${kind^^}|$(stat -c %s "$work/$kind/BENCH.${kind^^}")|$(printf '%s\n' "${base_times[@]}" | median)|$(printf '%s\n' "${text_times[@]}" | median)|$(base_rss "$kind" --format="$kind" "BENCH.${kind^^}")|$(base_rss "$kind" BENCH.TXT)")
done
fi

bases_table() {
  echo "| base | MB | base s | as text s | x text | base peak MiB | as text peak MiB |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  local row kind size a b ra rb
  for row in "${bases_rows[@]}"; do
    IFS='|' read -r kind size a b ra rb <<<"$row"
    awk -v k="$kind" -v s="$size" -v a="$a" -v b="$b" -v ra="$ra" -v rb="$rb" \
      'BEGIN { printf "| %s | %.1f | %.3f | %.3f | %.2f | %.0f | %.0f |\n", k, s / 1e6, a, b, a / b, ra / 1024, rb / 1024 }'
  done
}

fields_table() {
  echo "| run (100 names) | seconds | x batch |"
  echo "|---|---:|---:|"
  local row name t
  for row in "${fields_rows[@]}"; do
    IFS='|' read -r name t <<<"$row"
    awk -v n="$name" -v t="$t" -v b="$t_plain" 'BEGIN { printf "| %s | %.3f | %.2f |\n", n, t, t / b }'
  done
}

table() {
  echo "| tool | names | mode | seconds | MB/s | x cp | x fastest search tool | peak RSS (MB) |"
  echo "|---|---:|---|---:|---:|---:|---:|---:|"
  local row tool n mode t rss
  for row in "${rows[@]}"; do
    IFS='|' read -r tool n mode t rss <<<"$row"
    local fast="-"
    [ "$n" != "-" ] && fast=$(awk -v a="$t" -v b="${fastest[$n]}" 'BEGIN { printf "%.2f", a / b }')
    [ "$rss" != "-" ] && rss=$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')
    awk -v tool="$tool" -v n="$n" -v mode="$mode" -v t="$t" -v mb="$mb" -v cp="$t_cp" -v fast="$fast" -v rss="$rss" \
      'BEGIN { printf "| %s | %s | %s | %.3f | %.0f | %.2f | %s | %s |\n", tool, n, mode, t, mb / t, t / cp, fast, rss }'
  done
}

# One run in tmux against the same run headless: 1,000 names, ALL mode. The
# time runs from the Enter key to the completion banner on the screen.
tmux_line=""
if [ "$tmux_run" = 1 ]; then
  echo "tmux against headless" >&2
  session="wordsnip-bench-$$"
  tmux_times=()
  for ((i = 0; i < runs; i++)); do
    tmux kill-session -t "$session" 2>/dev/null || true
    tmux new-session -d -s "$session" -x 80 -y 25 "cd '$work/n1000' && TERM=xterm-256color '$wordsnip' BENCH.CAP"
    for _ in $(seq 200); do
      tmux capture-pane -p -t "$session" | grep -q 'Make' && break
      sleep 0.02
    done
    tmux send-keys -t "$session" F N L
    sleep 0.2
    sync  # as before each headless run: nothing of the run before is still to be written out
    start=$EPOCHREALTIME
    tmux send-keys -t "$session" Enter
    while ! tmux capture-pane -p -t "$session" | grep -q 'COMPLETED'; do sleep 0.005; done
    end=$EPOCHREALTIME
    tmux send-keys -t "$session" Escape
    sleep 0.2
    tmux kill-session -t "$session" 2>/dev/null || true
    tmux_times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
  done
  t_tmux=$(printf '%s\n' "${tmux_times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  t_head=$(median_of run_wordsnip 1000 FNL)
  tmux_line=$(awk -v a="$t_tmux" -v b="$t_head" \
    'BEGIN { printf "tmux (80x25, terminal front end) %.3f s against headless %.3f s: %+.1f%%", a, b, (a / b - 1) * 100 }')
fi

# The targets beside their floors: a folder of small captures (the same
# capture cut into files of 200 KB at message starts) against ugrep, rg and
# cat, and with one job and one search thread against the one file; the
# results-only runs against wc -l and the full runs (ALL, three reports)
# against cp, on all threads and on one; the full run's peak memory at
# 10,000 names; peak memory of 20 files with 100,000 names against one; the
# machine's gzipped changelogs against ugrep -z; start-up by list size.
if [ "$compressed_only" = 0 ]; then
echo "a folder of small captures" >&2
many="$work/many"
rm -rf "$many"
python3 "$here/tools/split-capture.py" "$cap" "Msg #" 204800 1000 "$many"
cp "$work/n1000/WORDSNIP.DAT" "$work/n1000/names.txt" "$many/"
small=("$many"/C[0-9][0-9][0-9][0-9].CAP)
clean_many() { rm -f "$many"/C*SRT.CAP "$many"/C*SUB.CAP "$many"/C*LFT.CAP; }
run_many_ugrep() { ugrep -a -F -w -i -c -f "$many/names.txt" "${small[@]}" >"$work/ugrep.txt"; }
run_many_rg() { rg -a -F -w -i -c -f "$many/names.txt" "${small[@]}" >"$work/rg.txt"; }
run_many_cat() { cat "${small[@]}" >"$work/cat.txt"; }
run_many_batch() { clean_many; (cd "$many" && "$wordsnip" --batch -q C[0-9][0-9][0-9][0-9].CAP); }
run_many_j1() { clean_many; (cd "$many" && WORDSNIP_THREADS=1 "$wordsnip" --batch -q -j 1 C[0-9][0-9][0-9][0-9].CAP); }
run_one_j1() { (cd "$work/n1000" && WORDSNIP_THREADS=1 "$wordsnip" --batch -q BENCH.CAP); }
targets=()
target() {  # work, seconds or figure, floor, floor's figure, target ratio
  targets+=("$1|$2|$3|$4|$5")
}
t_ugrep=$(median_of run_many_ugrep)
t_rg=$(median_of run_many_rg)
t_cat=$(median_of run_many_cat)
t_batch=$(median_of run_many_batch)
target "folder of ${#small[@]} captures, 1,000 names, --batch" "$t_batch" "ugrep -Fwi -c" "$t_ugrep" 1
target "  (the same against rg -Fwi -c)" "$t_batch" "rg -Fwi -c" "$t_rg" -
target "  (the same against cat)" "$t_batch" "cat" "$t_cat" -
target "the folder, -j 1, one search thread" "$(median_of run_many_j1)" "the one file so" "$(median_of run_one_j1)" 2
clean_many
echo "results only" >&2
run_results_only() { (cd "$work/n$1" && printf '\r' | "$wordsnip" BENCH.CAP >screen.txt); }
for goal in 10:1.5 1000:1.5 10000:2; do
  n=${goal%%:*}
  target "results only (FIRST), $n names" "$(median_of run_results_only "$n")" "wc -l" "$t_wc" "${goal#*:}"
done
echo "full runs" >&2
for n in 10 100 1000 10000; do
  target "full run (ALL, -s -l), $n names" "$(median_of run_wordsnip "$n" FNL)" "cp" "$t_cp" 1.2
done
run_one_thread() { (cd "$work/n1000" && printf 'FNL\r' | WORDSNIP_THREADS=1 "$wordsnip" BENCH.CAP >screen.txt); }
target "full run, one thread, 1,000 names" "$(median_of run_one_thread)" "cp" "$t_cp" 1.75
run_results_one() { (cd "$work/n1000" && printf '\r' | WORDSNIP_THREADS=1 "$wordsnip" BENCH.CAP >screen.txt); }
target "results only, one thread, 1,000 names" "$(median_of run_results_one)" "wc -l" "$t_wc" 4
target "full run, 10,000 names: peak MB" "$(awk -v k="$(peak_rss 10000 FNL)" 'BEGIN { printf "%.1f", k / 1024 }')" \
  "-" 0 "48 MB"
echo "memory of 20 files, 100,000 names" >&2
mem="$work/mem"
rm -rf "$mem"
mkdir -p "$mem"
"$gen" --seed 1 --names 100000 --no-capture "$mem" >/dev/null
for i in $(seq -w 1 20); do head -c 10000000 "$cap" >"$mem/M$i.CAP"; done
peak_of() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
m_one=$(cd "$mem" && peak_of "$wordsnip" --batch -q -j 1 M01.CAP)
m_all=$(cd "$mem" && peak_of "$wordsnip" --batch -q -j 1 M[0-9][0-9].CAP)
target "20 files, 100,000 names, -j 1: peak MB" "$(awk -v k="$m_all" 'BEGIN { printf "%.1f", k / 1024 }')" \
  "one file: peak MB" "$(awk -v k="$m_one" 'BEGIN { printf "%.1f", k / 1024 }')" 1.5
echo "gzipped changelogs" >&2
# The machine's gzipped changelogs, each copied under a name of its own,
# searched with -z --lf -r and 13 names against ugrep -z with the same names.
logs="$work/changelogs"
rm -rf "$logs"
mkdir -p "$logs/files" "$logs/reports"
i=0
for f in /usr/share/doc/*/changelog*.gz; do
  [ -f "$f" ] || continue
  i=$((i + 1))
  # A report is named after the first five characters of its capture's name:
  # five of their own for each file.
  cp "$f" "$logs/files/C$(printf %04d "$i").CHG.gz"
done
if [ "$i" -lt 50 ] || [ "$i" -gt 9999 ]; then
  note_changelogs="The gzipped changelogs' row is left out: this machine has $i of them (fewer than 50, or more than 9,999)."
else
  names13=(Matthias Klose Guillem Jover Steve Langasek Colin Watson Helmut Grohne Andreas Henriksson Bastian)
  printf '%s\n' "${names13[@]}" >"$logs/names.txt"
  { printf 'CHG\r\nurgency=\r\nurgency=\r\n -- \r\n~~\r\n'; printf '%s\r\n' "${names13[@]}"; } >"$logs/WORDSNIP.DAT"
  run_logs() { (cd "$logs" && "$wordsnip" --batch -z --lf -r -q -o reports files); }
  run_logs_ugrep() { ugrep -z -F -w -i -f "$logs/names.txt" -r "$logs/files" >"$work/ugrep.txt"; }
  target "$i gzipped changelogs, -z --lf -r, 13 names" "$(median_of run_logs)" "ugrep -z" "$(median_of run_logs_ugrep)" 1.5
fi
# Near misses (--fuzzy): the run against the same run exact, results file
# only, FIRST mode; ugrep -Z (its fuzzy matching, on lines) beside.
echo "near misses" >&2
run_exact_batch() { (cd "$work/n$1" && "$wordsnip" --batch -q BENCH.CAP); }
run_fuzzy_batch() { (cd "$work/n$1" && "$wordsnip" --batch -q "--fuzzy=$2" BENCH.CAP); }
run_ugrep_fuzzy() { ugrep -a -F -w -i "-Z$2" -f "$work/n$1/names.txt" "$cap" >"$work/ugrep.txt"; }
for n in 10 1000 10000; do
  t_exact=$(median_of run_exact_batch "$n")
  for goal in 1:3 2:6; do
    k=${goal%%:*}
    target "--fuzzy=$k, $n names, --batch -q" "$(median_of run_fuzzy_batch "$n" "$k")" "the run exact" "$t_exact" "${goal#*:}"
    if [ "$n" = 10 ]; then target "  (ugrep -Z$k -Fwi, on lines)" "$(median_of run_ugrep_fuzzy "$n" "$k")" "-" 0 -; fi
  done
done
# Rules (--rule): the run against the same run without, in FIRST and ALL
# mode, with a rule over the list's first three names.
echo "rules" >&2
run_rule_batch() {
  local names="$work/n$1/names.txt" a b c
  a=$(sed -n 1p "$names"); b=$(sed -n 2p "$names"); c=$(sed -n 3p "$names")
  (cd "$work/n$1" && "$wordsnip" --batch -q $2 "--rule=\"$a\" & !\"$b\" | 2 of (\"$a\", \"$b\", \"$c\")" BENCH.CAP)
}
run_plain_batch() { (cd "$work/n$1" && "$wordsnip" --batch -q $2 BENCH.CAP); }
for n in 10 1000 10000; do
  for mode in -s -a; do  # -s: FIRST mode, with the subject file
    target "--rule, $n names, --batch -q $mode" "$(median_of run_rule_batch "$n" "$mode")" "the run without" \
      "$(median_of run_plain_batch "$n" "$mode")" 1.2
  done
done
echo "start-up by list size" >&2
for n in 10000 100000 1000000; do
  mkdir -p "$work/start$n"
  "$gen" --seed 1 --size 2K --names "$n" "$work/start$n" >/dev/null
  run_start() { (cd "$work/start$1" && "$wordsnip" --batch -q BENCH.CAP); }
  target "start-up on a 2 KB capture, $n names" "$(median_of run_start "$n")" "-" 0 -
done

# The run's names: 1,000 groups of up to three spellings (--variants) against
# their first spellings alone, and 1,000 names with an accented letter
# (--translit) against the same names without it; full runs, ALL mode.
echo "names of several spellings" >&2
python3 - "$work/n1000/names.txt" "$work/n1000" <<'PY'
import sys
names = [n for n in open(sys.argv[1], 'rb').read().split(b'\n') if n]
accent = {ord('a'): 0x84, ord('o'): 0x94, ord('u'): 0x81, ord('e'): 0x82}  # the umlauts and e acute of cp437
def accented(n):
    b = bytearray(n)
    for i, c in enumerate(b):
        if c in accent:
            b[i] = accent[c]
            break
    return bytes(b)
def write(name, lines):
    open(sys.argv[2] + '/' + name, 'wb').write(b''.join(l + b'\r\n' for l in lines))
write('names-plain.txt', names)
write('names-groups.txt', [b'|'.join([n, n + b'e', n.replace(b'i', b'y')]) for n in names])
write('names-accented.txt', [accented(n) for n in names])
PY
run_names() { (cd "$work/n1000" && printf 'FNL\r' | "$wordsnip" "$@" BENCH.CAP >screen.txt); }
target "full run, 1,000 groups of up to 3 spellings, --variants" "$(median_of run_names --variants -f names-groups.txt)" \
  "first spellings alone" "$(median_of run_names -f names-plain.txt)" 1.2
target "full run, 1,000 accented names, --translit" "$(median_of run_names --translit -f names-accented.txt)" \
  "without --translit" "$(median_of run_names -f names-accented.txt)" 1.2

# The HTML report (--html): the batch's ALL-mode run, results file only,
# with the page against the same run without it; few hits (10 names) and
# many (10,000 names: a third of the messages), and the peak memory of both.
# The two runs take turns (with, without, with, ...), so that a change in
# the machine's load falls on both.
echo "the HTML report" >&2
run_html_batch() { (cd "$work/n$1" && "$wordsnip" --batch -a -q $2 BENCH.CAP); }
html_peak() {
  (cd "$work/n$1" && /usr/bin/time -f %M "$wordsnip" --batch -a -q $2 BENCH.CAP 2>&1 >/dev/null | tail -1)
}
# medians_in_turn N: the median wall seconds with --html and without, one line.
medians_in_turn() {
  local with=() without=() i start end
  run_html_batch "$1" --html >/dev/null 2>&1 || true
  run_html_batch "$1" "" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do
    sync
    start=$EPOCHREALTIME
    run_html_batch "$1" --html >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    with+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
    sync
    start=$EPOCHREALTIME
    run_html_batch "$1" "" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    without+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
  done
  local median='{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
  echo "$(printf '%s\n' "${with[@]}" | sort -g | awk "$median") $(printf '%s\n' "${without[@]}" | sort -g | awk "$median")"
}
for n in 10 10000; do
  read -r t_with t_without <<<"$(medians_in_turn "$n")"
  target "--html, $n names, --batch -a -q" "$t_with" "the run without" "$t_without" 1.3
  target "  (the same: peak MB)" "$(awk -v k="$(html_peak "$n" --html)" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "the run without" "$(awk -v k="$(html_peak "$n" "")" 'BEGIN { printf "%.1f", k / 1024 }')" -
done
fi

targets_table() {
  echo "| work | wordsnip | floor | floor's | x floor | target |"
  echo "|---|---:|---|---:|---:|---:|"
  local row work t floor f goal
  for row in "${targets[@]}"; do
    IFS='|' read -r work t floor f goal <<<"$row"
    awk -v w="$work" -v t="$t" -v fl="$floor" -v f="$f" -v g="$goal" \
      'BEGIN { x = f > 0 ? sprintf("%.2f", t / f) : "-"; printf "| %s | %s | %s | %s | %s | %s |\n", w, t, fl, f, x, g }'
  done
}

compressed_table() {
  echo "| capture | decompressor | decompressor s | wordsnip --batch -z -q s | x decompressor | peak RSS (MB) | compressed MB |"
  echo "|---|---|---:|---:|---:|---:|---:|"
  local row suffix tool a b rss size
  for row in "${compressed_rows[@]}"; do
    IFS='|' read -r suffix tool a b rss size <<<"$row"
    awk -v s="$suffix" -v tool="$tool" -v a="$a" -v b="$b" -v rss="$rss" -v size="$size" \
      'BEGIN { printf "| BENCH.CAP.%s | %s | %.3f | %.3f | %.2f | %.1f | %.1f |\n", s, tool, a, b, b / a, rss / 1024, size / 1e6 }'
  done
}

report() {
  echo "Capture: $mb MB ($bytes bytes), seed 1; median of $runs runs, warm cache."
  echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo
  if [ "$only_targets" = 0 ] && [ "$compressed_only" = 0 ]; then table; echo; fi
  if [ "$compressed_only" = 0 ]; then
    targets_table
    echo
    if [ -n "${note_changelogs:-}" ]; then echo "$note_changelogs"; echo; fi
  fi
  if [ "$only_targets" = 0 ]; then
    echo "Compressed captures (100 names, FIRST mode, results file only):"
    echo
    compressed_table
  fi
  if [ "${#fields_rows[@]}" -gt 0 ]; then
    echo
    echo "Fields and filters (batch, 100 names):"
    echo
    fields_table
  fi
  if [ "${#bases_rows[@]}" -gt 0 ]; then
    echo
    echo "Message bases beside the same messages as text (1,000 names, batch):"
    echo
    bases_table
  fi
  if [ -n "$tmux_line" ]; then
    echo
    echo "$tmux_line (1,000 names, ALL mode, subject and leftover files on)."
  fi
}
report
if [ -n "$out" ]; then report >"$out"; fi
