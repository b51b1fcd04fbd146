#!/usr/bin/env bash
# A terminal smaller than 80x25 shows one line asking to enlarge it, not a
# garbled screen; once it is made 80x25 the whole screen appears, and a later
# shrink brings the notice back.
. "$(dirname "$0")/lib.sh"

start_shell 60 20
run_wordsnip
expect_row 1 "Please enlarge the terminal to 80x25 (it is 60x20)"
expect_row 2 ""
pane | grep -qF "MISSING SEARCH INFO FILE" && fail "the screen is drawn into a terminal too small for it"

tm resize-window -t ws -x 80 -y 25
expect_row 1 "╔══════════════════════════════ BBS WORD SNIPPER ══════════════════════════════╗"
expect_row 10 "                 ║         MISSING SEARCH INFO FILE          ║"
expect_row 15 "                 ╚═══════════════════════════════════════════╝"

tm resize-window -t ws -x 80 -y 24
expect_row 1 "Please enlarge the terminal to 80x25 (it is 80x24)"
tm resize-window -t ws -x 100 -y 30
expect_row 10 "                 ║         MISSING SEARCH INFO FILE          ║"

tm send-keys -t ws Escape
expect_exit 3 0
echo "ok: small terminal"
