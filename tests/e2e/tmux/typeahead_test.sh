#!/usr/bin/env bash
# Keys typed ahead in a real terminal wait for the polls and are taken one
# per poll: Enter then Esc typed at once start the search and abandon it at
# the first poll of the first-message search, before any report file exists;
# with one other key between them, the Esc is taken at the second poll.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
for i in $(seq 1 40); do crlf "Msg $i" "Subj: about $i" "Smith was here" "---"; done >"$WS_DIR/t.cap"

start_shell
run_wordsnip t.cap
wait_until 5 pane_has "SET-UP MENU" || fail "the menu did not appear"
tm send-keys -t ws Enter Escape
wait_until 5 pane_has "ABANDONED" || fail "Esc typed after Enter did not abandon the search"
expect_row 2 "║  Searching:  T.CAP                                  Messages searched:  0    ║"
[ ! -e "$WS_DIR/TSRT.CAP" ] || fail "a results file was made although Esc came at the first poll"
tm send-keys -t ws Escape
expect_exit 3 0

# Enter, x and Esc: the first line starts the first message, so the
# learning pass polls once and takes x; the report files are made, and the
# scan's first poll takes Esc before any message is counted.
rm -f "$WS_DIR/status"
run_wordsnip t.cap
wait_until 5 pane_has "SET-UP MENU" || fail "the menu did not appear the second time"
tm send-keys -t ws Enter x Escape
wait_until 5 pane_has "ABANDONED" || fail "Esc after another typed key did not abandon the search"
expect_row 2 "║  TSRT.CAP created                                   Messages searched:  0    ║"
tm send-keys -t ws Escape
expect_exit 3 0
