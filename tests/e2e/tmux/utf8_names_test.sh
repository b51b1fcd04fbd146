#!/usr/bin/env bash
# A name list in UTF-8 shows in the names grid as its characters: with
# -E utf-8 each one that code page 437 has is its glyph and any other is '?';
# with --names-utf8 against a code page 437 capture the converted name shows
# the same way and is found.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Müller" "Øster" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: a" "Herr Müller" "---" >"$WS_DIR/u.cap"

start_shell
run_wordsnip -E utf-8 u.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
pane_has "Müller" || fail "the UTF-8 name is not shown as itself"
pane_has "?ster" || fail "a character that code page 437 lacks is not shown as ?"
pane_has "Names matched:  1" || fail "the UTF-8 name was not found in the UTF-8 capture"
tm send-keys -t ws Escape
expect_exit 3 0

crlf "CAP" "Msg" "Subj:" "---" "~~" "Müller" >"$WS_DIR/WORDSNIP.DAT"
printf 'Msg 1\r\nSubj: a\r\nHerr M\201ller\r\n---\r\n' >"$WS_DIR/c.cap"
run_wordsnip --names-utf8 c.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
pane_has "*Müller" || fail "the converted name is not shown as itself, marked as found"
pane_has "Names matched:  1" || fail "the converted name was not found in the code page 437 capture"
tm send-keys -t ws Escape
expect_exit 3 0
echo "ok: utf8 names"
