#!/usr/bin/env bash
# On a real terminal with TERM=dumb or no TERM at all the screen cannot be
# shown: the program says so once on standard error, names what to set, and
# runs headless (keys end with Enter, the last screen is printed at the end).
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hello" "Smith was here" "---" >"$WS_DIR/t.cap"

start_shell
for setting in "TERM=dumb" "-u TERM"; do
  rm -f "$WS_DIR/status" "$WS_DIR/err.txt" "$WS_DIR/TSRT.CAP"
  tm send-keys -t ws "clear; env $setting '$WS_BIN' t.cap 2>err.txt; echo \$? > status" Enter
  wait_until 5 test -s "$WS_DIR/err.txt" || fail "$setting: nothing said on standard error"
  # The menu waits for a key; Enter ends the line that carries it.
  tm send-keys -t ws Enter
  wait_until 5 test -s "$WS_DIR/TSRT.CAP" || fail "$setting: Enter did not start the search"
  # Esc ends the final wait only once the search is over: a short report
  # reaches its file when it is closed, at the end of the search. An Esc
  # that came sooner would stop the search instead.
  wait_until 10 grep -qF "Smith was here" "$WS_DIR/TSRT.CAP" || fail "$setting: the search did not end"
  tm send-keys -t ws Escape Enter
  expect_exit 5 0
  [ "$(wc -l <"$WS_DIR/err.txt")" = 2 ] || fail "$setting: standard error holds $(cat "$WS_DIR/err.txt")"
  grep -qF "cannot show the screen, so wordsnip runs headless" "$WS_DIR/err.txt" ||
    fail "$setting: the notice does not say the program runs headless: $(cat "$WS_DIR/err.txt")"
  grep -qF "TERM=xterm-256color" "$WS_DIR/err.txt" || fail "$setting: the notice does not say what to set"
  pane_history | grep -qF "WORDSNIPPER SEARCH COMPLETED" || fail "$setting: the last screen was not printed"
done
grep -qF "TERM is not set" "$WS_DIR/err.txt" || fail "no TERM: the notice does not say TERM is unset"
echo "ok: no terminal type"
