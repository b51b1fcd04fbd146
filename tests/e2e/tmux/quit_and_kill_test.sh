#!/usr/bin/env bash
# Two ways to end a run from the shell, each leaving the terminal as the
# shell had it (the ordinary screen, the cursor shown, the keypad out of
# application mode, the same stty settings):
# - Ctrl-\ (quit) on the menu ends it with status 131, the last screen left
#   visible, as interrupt does;
# - Ctrl-Z stops it and gives the terminal back to the shell; `kill %1` then
#   ends it at once with status 143, without waiting for `fg` (the shell says
#   "Exit 143" for the job once it has ended).
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hello" "Smith" "---" >"$WS_DIR/t.cap"

start_shell
save_stty stty-before.txt
before=$(terminal_modes)

# expect_terminal_as_before WHEN: modes and settings as before the program.
expect_terminal_as_before() {
  [ "$(terminal_modes)" = "$before" ] ||
    fail "$1: terminal modes $(terminal_modes), before $before (alternate, cursor, keypad cursor, keypad)"
  save_stty stty-after.txt
  diff "$WS_DIR/stty-before.txt" "$WS_DIR/stty-after.txt" >&2 || fail "$1: terminal settings differ"
}

run_wordsnip t.cap
wait_until 5 pane_has "SET-UP MENU" || fail "the menu did not appear"
[ "$(terminal_modes)" != "$before" ] || fail "the program did not take the terminal over"
tm send-keys -t ws 'C-\'
expect_exit 5 131
expect_terminal_as_before "after quit"
pane_history | grep -qF "SET-UP MENU" || fail "the last screen is not left in the terminal"

# The first run's last screen is still on the pane: it goes first, so that
# the menu seen next is the second run's and Ctrl-Z finds that run at work.
tm send-keys -t ws "clear" Enter
menu_gone() { ! pane_has "SET-UP MENU"; }
wait_until 5 menu_gone || fail "the first run's screen did not go"
run_wordsnip t.cap
wait_until 5 pane_has "SET-UP MENU" || fail "the menu did not appear the second time"
tm send-keys -t ws C-z
wait_until 5 pane_has "Stopped" || fail "Ctrl-Z did not stop the program"
wait_until 5 status_written || fail "the shell did not take the terminal back"
tm send-keys -t ws "clear; kill %1" Enter
# The shell reports the end of a job before its next prompt.
gone() { ! kill -0 "$(cat "$WS_DIR/pid")" 2>/dev/null; }
wait_until 3 gone || fail "the program is still there after kill %1"
tm send-keys -t ws "true" Enter
reported() { pane_history | grep -qF "Exit 143"; }
wait_until 3 reported || fail "the shell does not report the job's end with status 143"
expect_terminal_as_before "after kill %1"
tm send-keys -t ws "jobs > jobs.txt" Enter
wait_until 5 test -e "$WS_DIR/jobs.txt" || fail "the shell does not answer after the kill"
[ ! -s "$WS_DIR/jobs.txt" ] || fail "a job is left: $(cat "$WS_DIR/jobs.txt")"
echo "ok: quit and kill"
