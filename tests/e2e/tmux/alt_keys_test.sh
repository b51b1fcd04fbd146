#!/usr/bin/env bash
# Alt+letter arrives as Esc and the letter at once: the chord is no key. It
# neither toggles a setting nor quits on the menu, does not abandon the scan
# at a poll, and does not end the final wait; Esc alone still does all that.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
for i in $(seq 1 40); do crlf "Msg $i" "Subj: about $i" "Smith was here" "---"; done >"$WS_DIR/t.cap"

menu_row_8="    │   Make Subject (F)ile:  NO          Find First/All (N)ames:  FIRST   │"
start_shell
run_wordsnip t.cap
expect_row 8 "$menu_row_8"
tm send-keys -t ws M-f M-n M-x
sleep 0.3
expect_row 8 "$menu_row_8"
status_written && fail "an Alt chord ended the program on the menu"

# Enter, Alt+x and Esc typed at once: the first poll takes the chord and
# drops it, the next one takes Esc. Without the chord the search would end at
# the first poll, before any report file exists (see typeahead_test).
tm send-keys -t ws Enter M-x Escape
wait_until 5 pane_has "ABANDONED" || fail "Esc after the chord did not abandon the search"
expect_row 2 "║  TSRT.CAP created                                   Messages searched:  0    ║"

# The final wait ends at Esc, not at a chord.
tm send-keys -t ws M-q
sleep 0.3
status_written && fail "an Alt chord ended the final wait"
tm send-keys -t ws Escape
expect_exit 3 0
echo "ok: alt keys"
