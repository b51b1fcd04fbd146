#!/usr/bin/env bash
# --fuzzy and --rule at the terminal: the names grid marks the names of the
# one message that holds the rule (a near miss among them), the counters
# count them, and the results file names the spelling found.
. "$(dirname "$0")/lib.sh"

crlf "MSG CAP" "Msg" "Subj:" "---" "~~" "Smith" "Lee" "Jo Ann" "Okafor" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: one" "Smyth met Lee" "---" "Msg 2" "Subj: two" "Okafro alone" "---" \
  "Msg 3" "Subj: three" "Smith alone" "---" >"$WS_DIR/mail.cap"

start_shell
run_wordsnip --fuzzy "--rule=smith & (lee | okafor)" mail.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 5 pane_has "COMPLETED" || fail "the search did not complete"
expect_row 2 "║  MAILSRT.CAP created                                Messages searched:  3    ║"
expect_row 3 "║                                                         Names matched:  2    ║"
expect_row 6 " │ *Smith         *Lee            Jo Ann         Okafor                       │"
tm send-keys -t ws Escape
expect_exit 3 0
grep -aqF "***  Names found:  SMITH (~SMYTH), LEE" "$WS_DIR/MAILSRT.CAP" || fail "no hit header with the near miss"
grep -aqF "Okafro alone" "$WS_DIR/MAILSRT.CAP" && fail "message 2 fails the rule"
echo "ok: near misses and a rule at the terminal"
