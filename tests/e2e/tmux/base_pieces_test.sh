#!/usr/bin/env bash
# A QWK packet of many windows (read ahead, its windows framed apart on
# several threads) in a real terminal: searched to its end, and abandoned by
# an Esc typed ahead at the scan's first poll; each final screen is the
# headless run's on one thread.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
# 24,000 messages of a header block and a text block each: about 6 MB.
perl -e '
  printf "%-128s", "Produced by a test";
  for my $n (1 .. 24000) {
    printf " %-7s%-8s%-5s%-25s%-25s%-25s%-12s%-8s%-6s", $n, "01-02-93", "13:45", "ALL", "JOE $n", "Hello $n", "", 0, 2;
    print "\341\003\000\000\000 ";
    printf "%-128s", ($n % 7 == 0 ? "Smith was here." : "Nobody was here.") . "\343--- tear\343";
  }' >"$WS_DIR/x.qwk"

start_shell
run_wordsnip --format=qwk x.qwk
wait_until 5 pane_has "Speed Rating:" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 20 pane_has "COMPLETED" || fail "the search did not complete"
tm send-keys -t ws Escape
expect_exit 5 0
(export WORDSNIP_THREADS=1; headless_screen "$WS_DIR/expected.txt" '\r' --format=qwk x.qwk 2>/dev/null)
expect_final_screen "$WS_DIR/expected.txt"
[ "$(grep -c $'^Smith was here.\r$' "$WS_DIR/XSRT.QWK")" = 3428 ] || fail "not every message with the name is in the results"

# Enter, x and Esc: the learning pass takes x, the scan's first poll Esc.
rm -f "$WS_DIR/status" "$WS_DIR/XSRT.QWK"
run_wordsnip --format=qwk x.qwk
wait_until 5 pane_has "Speed Rating:" || fail "no set-up menu the second time"
tm send-keys -t ws Enter x Escape
wait_until 20 pane_has "ABANDONED" || fail "Esc typed ahead did not abandon the search"
tm send-keys -t ws Escape
expect_exit 5 0
(export WORDSNIP_THREADS=1; headless_screen "$WS_DIR/expected.txt" '\rx\033' --format=qwk x.qwk 2>/dev/null)
expect_final_screen "$WS_DIR/expected.txt"
echo "ok: a QWK packet of many windows at the console"
