#!/usr/bin/env bash
# With NO_COLOR set the terminal gets no colour at all: the monochrome palette
# shows through attributes, the highlighted key letters bold, the menu text
# plain, the title frame bold.
. "$(dirname "$0")/lib.sh"

crlf "MSG CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hello" "Smith" "---" >"$WS_DIR/mail.cap"

start_shell
tm send-keys -t ws "export NO_COLOR=1" Enter
run_wordsnip mail.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
expect_style 1 1 "fg=d bg=d bold"
expect_style 8 22 "fg=d bg=d"
expect_style 8 23 "fg=d bg=d bold"
expect_style 14 11 "fg=d bg=d"
if tm capture-pane -p -e -t ws | grep -qE $'\e\\[([0-9]+;)*(3[0-7]|4[0-7]|9[0-7]|38|48)(;[0-9]+)*m'; then
  fail "colours are used although NO_COLOR is set"
fi
tm send-keys -t ws Escape
expect_exit 3 0
echo "ok: no colour"
