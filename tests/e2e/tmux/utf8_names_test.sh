#!/usr/bin/env bash
# A name list in UTF-8 shows in the names grid as its characters: with
# -E utf-8 each one as typed, also where code page 437 lacks it, at this
# UTF-8 terminal; with --names-utf8 against a code page 437 capture the
# converted name shows the same way and is found, and a name that code page
# 437 cannot hold is left out, shown as typed, with a warning below the
# screen once it is closed.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Müller" "Øster" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: a" "Herr Müller" "---" >"$WS_DIR/u.cap"

start_shell
run_wordsnip -E utf-8 u.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
pane_has "Müller" || fail "the UTF-8 name is not shown as itself"
pane_has " Øster" || fail "a character that code page 437 lacks is not shown as typed"
pane_has "Names matched:  1" || fail "the UTF-8 name was not found in the UTF-8 capture"
tm send-keys -t ws Escape
expect_exit 3 0

crlf "CAP" "Msg" "Subj:" "---" "~~" "Müller" "Ørsted" >"$WS_DIR/WORDSNIP.DAT"
printf 'Msg 1\r\nSubj: a\r\nHerr M\201ller\r\n---\r\n' >"$WS_DIR/c.cap"
run_wordsnip --names-utf8 c.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
pane_has "*Müller" || fail "the converted name is not shown as itself, marked as found"
pane_has " Ørsted" || fail "the name left out is not shown as typed"
pane_has "Names matched:  1" || fail "the converted name was not found in the code page 437 capture"
tm send-keys -t ws Escape
expect_exit 3 0
# The warning is longer than a row: read with its wrapped rows joined.
tm capture-pane -p -J -S - -t ws | grep -qF 'wordsnip: warning: the name "Ørsted" (line 7 of WORDSNIP.DAT) has a character (U+00D8) that cp437 cannot hold: left out of the search' ||
  fail "no warning on the name left out below the screen"
echo "ok: utf8 names"
