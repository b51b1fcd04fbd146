#!/usr/bin/env bash
# Every code page 437 byte a name can hold (all but NUL, LF, CR and Ctrl-Z)
# shows in the names grid as its glyph, one cell each: the terminal's screen
# is the one the headless program prints, glyph for glyph and column for
# column.
. "$(dirname "$0")/lib.sh"

{
  crlf "MSG CAP" "Msg" "Subj:" "---" "~~"
  name="" count=0
  for byte in $(seq 1 255); do
    case $byte in 10 | 13 | 26) continue ;; esac
    name="$name$(printf "\\$(printf '%03o' "$byte")")"
    count=$((count + 1))
    if [ "$count" -eq 13 ]; then
      printf '%sx\r\n' "$name"
      name="" count=0
    fi
  done
  printf '%sx\r\n' "$name"
} >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: nothing" "No names here." "---" >"$WS_DIR/mail.cap"

start_shell
run_wordsnip mail.cap
wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
tm send-keys -t ws Enter
wait_until 10 pane_has "COMPLETED" || fail "the search did not complete"
expect_row 6 " │  ☺☻♥♦♣♠•◘○♂♀♫☼x ►◄↕‼¶§▬↨↑↓←∟↔x ▲▼ !\"#\$%&'()*x +,-./01234567x 89:;<=>?@ABCDx│"
expect_row 7 " │  EFGHIJKLMNOPQx RSTUVWXYZ[\\]^x _\`abcdefghijkx lmnopqrstuvwxx yz{|}~⌂Çüéâäàx│"
expect_row 9 " │  ╟╚╔╩╦╠═╬╧╨╤╥╙x ╘╒╓╫╪┘┌█▄▌▐▀αx ßΓπΣσµτΦΘΩδ∞φx ε∩≡±≥≤⌠⌡÷≈°∙·x √ⁿ²■"$'\xc2\xa0'"x        │"  # byte 255: no-break space
tm send-keys -t ws Escape
expect_exit 3 0
headless_screen "$WS_DIR/expected.txt" '\r' mail.cap
expect_final_screen "$WS_DIR/expected.txt"
echo "ok: glyphs"
