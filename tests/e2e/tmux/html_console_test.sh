#!/usr/bin/env bash
# --html in a real terminal: the end screen's results line names the page
# beside the results file, the final screen is the headless run's, and the
# page is on disk with the hit marked.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hi" "Smith <b>" "---" "Msg 2" "Subj: other" "nobody" "---" >"$WS_DIR/capture.cap"

start_shell
run_wordsnip --html capture.cap
wait_until 5 pane_has "Speed Rating:" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
expect_row 2 "║  CAPTUSRT.CAP and CAPTUSRT.CAP.HTM created          Messages searched:  2    ║"
tm send-keys -t ws Escape
expect_exit 5 0
headless_screen "$WS_DIR/expected.txt" '\r' --html capture.cap 2>/dev/null
expect_final_screen "$WS_DIR/expected.txt"
[ "$(grep -o '<mark[^>]*>Smith</mark>' "$WS_DIR/CAPTUSRT.CAP.HTM" | wc -l)" = 1 ] || fail "the page does not mark the hit"
grep -q '&lt;b&gt;' "$WS_DIR/CAPTUSRT.CAP.HTM" || fail "the message's markup is not escaped on the page"
echo "ok: --html at the console"
