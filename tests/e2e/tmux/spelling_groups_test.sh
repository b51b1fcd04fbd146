#!/usr/bin/env bash
# Names given on the command line in the terminal: a group of --variants
# shows in the names grid under its first spelling and is marked when a
# later spelling is found; with --translit an accented name is marked when
# the capture writes it plainly; the data file's own names are not shown.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Nobody" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: a" "Mr SMYTH wrote" "---" "Msg 2" "Subj: b" "and MUELLER too" "---" >"$WS_DIR/g.cap"
printf 'M\201ller\r\nChen\r\n' >"$WS_DIR/names.txt"

start_shell
run_wordsnip --variants --translit -e "Smith|Smyth" -f names.txt g.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
pane_has "*Smith" || fail "the group is not marked under its first spelling"
pane_has "*Müller" || fail "the accented name is not marked where it is written plainly"
pane_has " Chen" || fail "the names file's other name is not shown"
pane_has "Names matched:  2" || fail "not both names were found"
pane_has "Nobody" && fail "the data file's names are shown"
pane_has "Smyth" && fail "a later spelling of the group is shown"
tm send-keys -t ws Escape
expect_exit 3 0
echo "ok: spelling groups"
