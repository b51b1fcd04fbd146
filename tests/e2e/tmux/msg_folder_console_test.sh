#!/usr/bin/env bash
# --format=msg with a folder in a real terminal: the folder's stored messages
# (each a 190-byte header of NUL-padded strings and words, then its text
# ended by a NUL) are one base, searched in the order of their numbers and
# reported beside the folder; the final screen is the headless run's, and
# nothing is written inside the folder.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
# A stored message: from, to, subject and date NUL-padded to 36, 36, 72 and
# 20 bytes, thirteen words of 0, then the text and its NUL.
stored() {
  local from=$1 to=$2 subject=$3 text=$4
  {
    printf '%s' "$from"; head -c $((36 - ${#from})) /dev/zero
    printf '%s' "$to"; head -c $((36 - ${#to})) /dev/zero
    printf '%s' "$subject"; head -c $((72 - ${#subject})) /dev/zero
    printf '02 Jan 93  13:45:00'; head -c 1 /dev/zero
    head -c 26 /dev/zero
    printf '%s\r\0' "$text"
  }
}
mkdir "$WS_DIR/mail"
stored "JOE BLOGGS" "ALL" "First" "Smith was here." >"$WS_DIR/mail/10.MSG"
stored "ANNE LEE" "ALL" "Second" "nobody at all" >"$WS_DIR/mail/2.MSG"

start_shell
run_wordsnip --format=msg mail
wait_until 5 pane_has "Speed Rating:" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
pane_has "MAILSRT.MSG created" || fail "no results file named after the folder"
tm send-keys -t ws Escape
expect_exit 5 0
# The headless run in a copy of the scratch folder, the stored messages' too.
copy=$(mktemp -d "$WS_DIR/headless.XXXXXX")
cp "$WS_DIR/WORDSNIP.DAT" "$copy/" && cp -r "$WS_DIR/mail" "$copy/"
(cd "$copy" && printf '\r' | "$WS_BIN" --format=msg mail) >"$WS_DIR/expected.txt" 2>/dev/null
expect_final_screen "$WS_DIR/expected.txt"
grep -q $'^Number: 10\r$' "$WS_DIR/MAILSRT.MSG" || fail "the message is not numbered by its file"
[ "$(ls "$WS_DIR/mail" | tr '\n' ' ')" = "10.MSG 2.MSG " ] || fail "something was written inside the folder"
echo "ok: a folder of stored messages at the console"
