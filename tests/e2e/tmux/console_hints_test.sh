#!/usr/bin/env bash
# In a real terminal the run tells below its final screen what a batch of the
# same file tells on standard error (here the -z hint of a compressed file),
# the screen itself staying as it was; a folder of -o that is not there is a
# usage error told before any screen opens.
. "$(dirname "$0")/lib.sh"

crlf "CAP TXT" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hi" "Smith" "---" | gzip -c >"$WS_DIR/capture.txt.gz"
crlf "Msg 1" "Subj: hi" "Smith" "---" >"$WS_DIR/capture.txt"

start_shell
run_wordsnip capture.txt.gz
wait_until 5 pane_has "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT" || fail "no error box"
tm send-keys -t ws Escape
expect_exit 3 0
wait_until 5 prompt_last || fail "no shell prompt below the final screen"
want="wordsnip: capture.txt.gz: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension TXT.GZ; -z reads compressed files)"
# 114 characters: two rows of the 80 columns, between the screen and the prompt.
[ "$(pane_history | tail -n 3 | head -n 2 | tr -d '\n')" = "$want" ] || fail "the hint is not told below the screen"
headless_screen "$WS_DIR/expected.txt" '\033' capture.txt.gz 2>/dev/null
pane_history | tail -n 28 | head -n 25 >"$WS_DIR/final.txt"
diff "$WS_DIR/expected.txt" "$WS_DIR/final.txt" >&2 || fail "the final screen is not the headless one (diff above)"

run_wordsnip -o nosuchdir capture.txt
expect_exit 3 2
wait_until 5 prompt_last || fail "no shell prompt"
[ "$(terminal_modes | cut -d' ' -f1)" = 0 ] || fail "the alternate screen is still on"
[ "$(pane_history | tail -n 2 | head -n 1)" = "wordsnip: nosuchdir: File not found (-o takes a folder that exists)" ] ||
  fail "the usage error is not told alone"
pane_has "BBS WORD SNIPPER" && fail "a screen was drawn for a usage error"
[ ! -e "$WS_DIR/CAPTUSRT.TXT" ] || fail "a results file was made"
echo "ok: console hints"
