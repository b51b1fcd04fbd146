#!/usr/bin/env bash
# With no argument the program shows the "MISSING SEARCH INFO FILE" box in
# double-line glyphs; Esc ends it at once, and the final screen stays in the
# terminal with the shell prompt below it.
. "$(dirname "$0")/lib.sh"

start_shell
run_wordsnip
expect_row 1 "╔══════════════════════════════ BBS WORD SNIPPER ══════════════════════════════╗"
expect_row 8 "                 ╔═══════════════════════════════════════════╗"
expect_row 10 "                 ║         MISSING SEARCH INFO FILE          ║"
expect_row 12 "                 ║ Syntax = WORDSNIP [d:][path]filename.ext  ║"
expect_row 14 "                 ║         Press Esc key to exit...          ║"
expect_row 15 "                 ╚═══════════════════════════════════════════╝"

# The box is light grey on red (PC 7 on 4); the frame around it black.
expect_style 10 18 "fg=7 bg=1"
expect_style 10 30 "fg=7 bg=1"
expect_style 1 1 "fg=12 bg=0"

tm send-keys -t ws Escape
expect_exit 3 0
headless_screen "$WS_DIR/expected.txt" ''
expect_final_screen "$WS_DIR/expected.txt"
echo "ok: error box"
