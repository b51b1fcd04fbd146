#!/usr/bin/env bash
# SIGTERM in the middle of a scan of a large capture: the program ends with
# status 143, the terminal is restored (echo and canonical input back, the
# prompt answers) and the screen it had stays visible. While the scan runs the
# version banner shows the share of the file read.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg #" "Subj:" "--- End" "~~" "Smith" "Lee" "Jo Ann" >"$WS_DIR/WORDSNIP.DAT"
# About 80 MB: 64 copies of a block of 8,000 short messages.
awk 'BEGIN { ORS = "\r\n"
  for (i = 1; i <= 8000; i++) {
    print "Msg #" i " From: SOMEONE ELSE"
    print "Subj: topic number " i
    print "A line of text that talks about nothing in particular at all."
    print "Another line, with " (i % 7 == 0 ? "Smith" : "nobody") " in it, and some more words."
    print "--- End"
  } }' >"$WS_DIR/block" || fail "could not make the capture"
for _ in $(seq 64); do cat "$WS_DIR/block"; done >"$WS_DIR/big.cap"
rm -f "$WS_DIR/block"

start_shell
tm send-keys -t ws "stty -a > stty-before.txt" Enter
run_wordsnip big.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "Searching:" || fail "no progress screen"

# The share read beside the banner, e.g. "name search ─ 37% ──".
progress_shown() { pane_row 25 | grep -qE ' capture name search ─ [0-9]+% ─'; }
scan_over() { pane_has "COMPLETED"; }
wait_until 20 eval 'progress_shown || scan_over' || fail "neither the share read nor the end of the scan shows"
if scan_over; then
  echo "note: the scan ended before the share read could be seen; the signal comes in the final wait" >&2
fi

kill -TERM "$(cat "$WS_DIR/pid")" || fail "could not signal the program"
expect_exit 5 143
# The screen that the signal found stays: the progress screen, or the end of
# the search when the scan was over first (it may end after the look above).
pane_history | grep -qE "Searching:  BIG\.CAP|SEARCH COMPLETED" || fail "the screen is not left in the terminal"
tm send-keys -t ws "stty -a > stty-after.txt" Enter
wait_until 5 test -s "$WS_DIR/stty-after.txt" || fail "the shell does not answer after the program"
for flag in icanon echo; do
  grep -qE "(^|[ ;])$flag([ ;]|$)" "$WS_DIR/stty-after.txt" || fail "the terminal was left with -$flag"
done
diff "$WS_DIR/stty-before.txt" "$WS_DIR/stty-after.txt" >&2 || fail "terminal settings differ after the program"

tm send-keys -t ws "clear; echo still-alive" Enter
wait_until 5 pane_has "still-alive" || fail "the prompt does not work after the program"
echo "ok: signal"
