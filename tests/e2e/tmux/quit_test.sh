#!/usr/bin/env bash
# Ctrl-\ (quit) on the menu ends the program with status 131 and restores the
# terminal as interrupt does: the ordinary screen back, the cursor shown, the
# keypad out of application mode, echo and canonical input on.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hello" "Smith" "---" >"$WS_DIR/t.cap"

flags() { tm display-message -p -t ws '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}'; }

start_shell
tm send-keys -t ws "stty -a > stty-before.txt" Enter
wait_until 5 test -s "$WS_DIR/stty-before.txt" || fail "the shell did not answer"
before=$(flags)
run_wordsnip t.cap
wait_until 5 pane_has "SET-UP MENU" || fail "the menu did not appear"
[ "$(flags)" != "$before" ] || fail "the program did not take the terminal over"
tm send-keys -t ws 'C-\'
expect_exit 5 131
[ "$(flags)" = "$before" ] || fail "terminal modes after quit: $(flags), before: $before (alternate cursor keypad-cursor keypad)"
tm send-keys -t ws "stty -a > stty-after.txt" Enter
wait_until 5 test -s "$WS_DIR/stty-after.txt" || fail "the shell does not answer after the program"
diff "$WS_DIR/stty-before.txt" "$WS_DIR/stty-after.txt" >&2 || fail "terminal settings differ after the program"
pane_history | grep -qF "SET-UP MENU" || fail "the last screen is not left in the terminal"
echo "ok: quit"
