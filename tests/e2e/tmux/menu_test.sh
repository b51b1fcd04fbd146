#!/usr/bin/env bash
# The set-up menu in a real terminal: its rows, the highlighted key letters in
# red on light grey, N and U changing the settings and the Speed Rating, and
# Esc ending the program with no report file made.
. "$(dirname "$0")/lib.sh"

crlf "MSG CAP" "Msg" "Subj:" "---" "~~" "Smith" "Lee" "Jo Ann" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 12 From: ANNE LEEDS" "Subj: lunch with jo ann" "Smithers said Lee and Smith agree." "---" \
  >"$WS_DIR/mail.cap"

start_shell
run_wordsnip mail.cap
expect_row 4 "    ┌──────────────────────────────────────────────────────────────────────┐"
expect_row 5 "    │       SET-UP MENU (Press highlighted keys to change settings)        │"
expect_row 6 "    │                  <Esc> to terminate Menu or Program!                 │"
expect_row 7 "    │                                                                      │"
expect_row 8 "    │   Make Subject (F)ile:  NO          Find First/All (N)ames:  FIRST   │"
expect_row 9 "    │  Make (L)eftover File:  NO              (U)pper Case Check:  YES     │"
expect_row 10 "    │               (S)ound:  OFF                   Speed Rating:  7       │"
expect_row 11 "    └────────────────────────╢ <Enter> to START! ╟─────────────────────────┘"
expect_row 13 "         ╔═══════════════════════════════════════════════════════════╗"
expect_row 24 "         ╚═══════════════════════════════════════════════════════════╝██"
expect_row 25 "           █████████████████████████████████████████████████████████████"

# Highlighted letters are red on light grey (PC 4 on 7), the text around them
# black on light grey (PC 0 on 7); the notice box is light grey on blue with
# a dark grey shadow.
expect_style 8 23 "fg=1 bg=7"
expect_style 8 22 "fg=0 bg=7"
expect_style 8 24 "fg=0 bg=7"
expect_style 6 25 "fg=1 bg=7"
expect_style 11 33 "fg=1 bg=7"
expect_style 14 10 "fg=7 bg=4"
expect_style 25 12 "fg=8 bg=4"

# Lower-case keys work like capitals; other keys change nothing.
tm send-keys -t ws n U F1 Left
expect_row 8 "    │   Make Subject (F)ile:  NO          Find First/All (N)ames:  ALL     │"
expect_row 9 "    │  Make (L)eftover File:  NO              (U)pper Case Check:  NO      │"
expect_row 10 "    │               (S)ound:  OFF                   Speed Rating:  10      │"
tm send-keys -t ws u
expect_row 9 "    │  Make (L)eftover File:  NO              (U)pper Case Check:  YES     │"
expect_row 10 "    │               (S)ound:  OFF                   Speed Rating:  9       │"

tm send-keys -t ws Escape
expect_exit 3 0
headless_screen "$WS_DIR/expected.txt" 'nUu\033' mail.cap
expect_final_screen "$WS_DIR/expected.txt"
leftovers=$(cd "$WS_DIR" && ls | grep -vxE 'WORDSNIP.DAT|mail.cap|status|pid|expected.txt|final.txt|headless\..*')
[ -z "$leftovers" ] || fail "files made by a run ended on the menu: $leftovers"
echo "ok: menu"
