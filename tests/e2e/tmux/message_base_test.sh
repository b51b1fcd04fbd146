#!/usr/bin/env bash
# --format=qwk in a real terminal: a QWK packet written here from its layout
# (a header block, then each message's header block and text blocks, lines
# parted by byte 227) is searched at the console with no section for its
# extension in the data file; the final screen is the headless run's and the
# results hold the message as rendered.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
# One header field after the other, blank-padded to their widths; then the
# active flag, conference 3 (16 bits, low byte first), the logical number and
# the net tag; then one text block.
{
  LC_ALL=C printf '%-128s' "Produced by a test"
  LC_ALL=C printf ' %-7s%-8s%-5s%-25s%-25s%-25s%-12s%-8s%-6s' 7 01-02-93 13:45 ALL "JOE BLOGGS" Hello "" 0 2
  printf '\341\003\000\000\000 '
  LC_ALL=C printf '%-128s' "Smith was here."$'\343'"--- tear"$'\343'
} >"$WS_DIR/x.qwk"

start_shell
run_wordsnip --format=qwk x.qwk
wait_until 5 pane_has "Speed Rating:" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
pane_has "XSRT.QWK created" || fail "no results file named after the packet"
tm send-keys -t ws Escape
expect_exit 5 0
headless_screen "$WS_DIR/expected.txt" '\r' --format=qwk x.qwk 2>/dev/null
expect_final_screen "$WS_DIR/expected.txt"
grep -q $'^Area: 3\r$' "$WS_DIR/XSRT.QWK" || fail "the conference is not in the rendered message"
grep -q $'^Number: 7\r$' "$WS_DIR/XSRT.QWK" || fail "the message number is not in the rendered message"
grep -q $'^Smith was here.\r$' "$WS_DIR/XSRT.QWK" || fail "the body is not a line of its own"
echo "ok: a QWK packet at the console"
