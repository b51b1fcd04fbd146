#!/usr/bin/env bash
# A batch run in a real terminal: while a file is still being read, standard
# error carries a one-line progress below the summaries so far; at the end the
# line is erased and only the summaries and the total stay. The second file is
# a FIFO: the batch waits on it until the check writes to it, and then fails
# on it, since a message file is read twice (the learning pass rewinds it).
. "$(dirname "$0")/lib.sh"

crlf "TXT" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: one" "Smith was here" "---" >"$WS_DIR/first.txt"
mkfifo "$WS_DIR/stuck.txt"

start_shell
run_wordsnip --batch -j 2 first.txt stuck.txt
wait_until 10 pane_has "first.txt: 1 message, 1 with a hit, 1 name matched; wrote FIRSTSRT.TXT" ||
  fail "no summary of the first file"
wait_until 5 pane_has "wordsnip: 1 of 2 files, " || fail "no progress line while the second file is read"

# The run gives up on the FIFO as soon as it has the subject line, perhaps
# before all is written: the writer must not die of a broken pipe.
(trap '' PIPE; crlf "Msg 1" "Subj: two" "nobody" "---" >"$WS_DIR/stuck.txt") 2>/dev/null
expect_exit 10 2
wait_until 5 pane_has "total: 2 files, 1 message, 1 with a hit, 1 name matched; 1 failed" || fail "no total line"
pane_has "wordsnip: stuck.txt: Illegal seek (rewinding stuck.txt)" || fail "no error line for the FIFO"
if pane_has "of 2 files"; then fail "the progress line was not erased"; fi
echo "ok: batch progress"
