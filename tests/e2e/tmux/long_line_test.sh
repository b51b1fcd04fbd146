#!/usr/bin/env bash
# A message file whose first line never ends: the progress screen shows at
# once after Enter, the share read moves in the banner while that one line is
# read, and Ctrl-C ends the run at once (status 130). /dev/zero has no size,
# so no share; a sparse file of 10 GB reads as NUL bytes and has one.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
ln -s /dev/zero "$WS_DIR/zero.cap"
truncate -s 10G "$WS_DIR/sparse.cap" || fail "no sparse file"

# The share read in the frame line beside the banner, e.g. "name search ─ 37% ──":
# the banner stays whole.
share_shown() { pane_row 25 | grep -oE ' WORDSNIP 1\.0 - BBS capture name search ─ [0-9]+% ─'; }
share_moved() { local now; now=$(share_shown) && [ "$now" != "$1" ]; }

start_shell
for file in zero.cap sparse.cap; do
  run_wordsnip "$file"
  wait_until 5 pane_has "SET-UP MENU" || fail "$file: the menu did not appear"
  tm send-keys -t ws Enter
  shown=$(echo "$file" | tr a-z A-Z)
  wait_until 2 pane_has "Searching:  $shown" || fail "$file: the progress screen did not show after Enter"
  if [ "$file" = sparse.cap ]; then
    wait_until 10 share_shown >/dev/null || fail "no share read in the banner"
    first=$(share_shown)
    pane_row 25 | grep -qE '^ └─{18} WORDSNIP 1\.0 - BBS capture name search ─ [0-9]{1,3}% ─+┘$' ||
      fail "row 25 is \"$(pane_row 25)\", expected the whole banner and the share in the frame line beside it"
    # The share (columns 62..) in the banner's colours; the frame line around it in the frame's.
    banner=$(cell_style 25 30)
    frame=$(cell_style 25 70)
    [ "$banner" != "$frame" ] || fail "the banner and the frame look alike ($banner)"
    for column in 62 63 64; do expect_style 25 "$column" "$banner"; done
    expect_style 25 61 "$frame"
    wait_until 10 share_moved "$first" || fail "the share read stays at$first"
  fi
  tm send-keys -t ws C-c
  expect_exit 2 130
done
echo "ok: long line"
