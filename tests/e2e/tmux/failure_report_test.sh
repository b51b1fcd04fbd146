#!/usr/bin/env bash
# The failure report in a real terminal: a missing message file is reported
# over the progress screen with "Hit any key to return to system"; a key (once
# the keys typed before the report have been dropped) ends the program with
# the report left on the screen, and a signal during that wait ends it with
# 128 + the signal number and the terminal restored.
. "$(dirname "$0")/lib.sh"

crlf "TXT CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"

start_shell
tm send-keys -t ws "stty -a > stty-before.txt" Enter

run_wordsnip capture.txt
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 5 pane_has "Hit any key to return to system" || fail "no failure report"
expect_row 7 "File not found (opening CAPTURE.TXT)                                          │"
kill -TERM "$(cat "$WS_DIR/pid")" || fail "could not signal the program"
expect_exit 5 143
tm send-keys -t ws "stty -a > stty-after.txt" Enter
wait_until 5 test -s "$WS_DIR/stty-after.txt" || fail "the shell does not answer after the program"
diff "$WS_DIR/stty-before.txt" "$WS_DIR/stty-after.txt" >&2 || fail "terminal settings differ after the program"

run_wordsnip capture.txt
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 5 pane_has "Hit any key to return to system" || fail "no failure report"
# Keys typed in the first moments of the report are dropped on purpose.
sleep 0.8
tm send-keys -t ws x
expect_exit 3 0
wait_until 5 prompt_last || fail "no shell prompt below the final screen"
# Below the screen: the batch's error line for the file, then the prompt.
[ "$(pane_history | tail -n 2 | head -n 1)" = "wordsnip: capture.txt: File not found (opening CAPTURE.TXT)" ] ||
  fail "the error is not told below the screen"
pane_history | tail -n 21 | grep -qxF "File not found (opening CAPTURE.TXT)                                          │" ||
  fail "the failure report is not left on the screen"
[ ! -e "$WS_DIR/CAPTUSRT.TXT" ] || fail "a results file was made for a missing message file"
echo "ok: failure report"
