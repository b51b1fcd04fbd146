#!/usr/bin/env bash
# A whole run in a real terminal: ALL mode from the menu, Enter, the
# completion banner (blinking), the created-file line, the counters and the
# hit markers; after Esc the results file is the one a headless run makes.
. "$(dirname "$0")/lib.sh"

crlf "MSG CAP" "Msg" "Subj:" "---" "~~" "Smith" "Lee" "Jo Ann" "Okafor" "Chen" "Kowalski" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 12 From: ANNE LEEDS" "Subj: lunch with jo ann" "Smithers said Lee and Smith agree." "---" \
  "Msg 13 From: MARY CHEN" "Subj: Re: lunch" "Nobody we know here." "---" \
  "Msg 14 From: KOWALSKI" "Subj: modem" "Ask Chen or Kowalski about it." "---" >"$WS_DIR/mail.cap"

start_shell
run_wordsnip mail.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws N
wait_until 5 pane_has "Speed Rating:  9" || fail "N did not change the Speed Rating"
tm send-keys -t ws Enter

wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
expect_row 2 "║  MAILSRT.CAP created                                Messages searched:  3    ║"
expect_row 3 "║                                                         Names matched:  5    ║"
expect_row 5 "╙┬───────┤ WORDSNIPPER SEARCH COMPLETED...Press Esc key to continue.. ├───────┬╜"
expect_row 6 " │ *Smith         *Lee            Jo Ann         Okafor        *Chen          │"
expect_row 7 " │ *Kowalski                                                                  │"
# The share read is gone from the banner once the search has finished.
expect_row 25 " └────────────────── WORDSNIP 1.0 - BBS capture name search ──────────────────┘"

# Markers yellow on black, the completion text blinking light blue, the
# created-file line blue on light grey, the counters red on light grey.
expect_style 6 4 "fg=11 bg=0"
expect_style 5 12 "fg=12 bg=0 blink"
expect_style 2 4 "fg=4 bg=7"
expect_style 2 75 "fg=1 bg=7"

tm send-keys -t ws Escape
expect_exit 3 0
[ -f "$WS_DIR/MAILSRT.CAP" ] || fail "no results file MAILSRT.CAP"
size=$(wc -c <"$WS_DIR/MAILSRT.CAP")
[ "$size" -eq 381 ] || fail "MAILSRT.CAP holds $size bytes, expected 381"
headless_screen "$WS_DIR/expected.txt" 'n\r' mail.cap  # the input's end is the final Esc
expect_final_screen "$WS_DIR/expected.txt"
cmp "$WS_DIR/MAILSRT.CAP" "$WS_DIR"/headless.*/MAILSRT.CAP || fail "the results file differs from a headless run's"
echo "ok: full run"
