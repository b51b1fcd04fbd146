#!/usr/bin/env bash
# -u in a real terminal: the final screen is the headless run's, the copies
# are passed over, and the count of duplicates follows below the screen once
# it has closed.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hi" "Smith" "---" "Msg 2" "Subj: other" "nobody" "---" \
  "Msg 3 (echo)" "Subj: hi  " "Smith" "---" >"$WS_DIR/capture.cap"

start_shell
run_wordsnip -u capture.cap
wait_until 5 pane_has "Speed Rating:" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
expect_row 2 "║  CAPTUSRT.CAP created                               Messages searched:  2    ║"
tm send-keys -t ws Escape
expect_exit 5 0
wait_until 5 prompt_last || fail "no shell prompt below the final screen"
[ "$(pane_history | tail -n 2 | head -n 1)" = "wordsnip: capture.cap: 1 duplicate, not written again" ] ||
  fail "the count of duplicates is not told below the screen"
headless_screen "$WS_DIR/expected.txt" '\r' -u capture.cap 2>/dev/null  # the input's end is the final Esc
pane_history | tail -n 27 | head -n 25 >"$WS_DIR/final.txt"
diff "$WS_DIR/expected.txt" "$WS_DIR/final.txt" >&2 || fail "the final screen is not the headless one (diff above)"
[ "$(grep -c 'Smith' "$WS_DIR/CAPTUSRT.CAP")" = 1 ] || fail "the copy was written to the results"
echo "ok: unique at the console"
