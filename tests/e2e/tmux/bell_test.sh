#!/usr/bin/env bash
# The terminal's bell rings for hits only when Sound is ON (tmux records a
# bell in the window's bell flag).
. "$(dirname "$0")/lib.sh"

crlf "MSG CAP" "Msg" "Subj:" "---" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
crlf "Msg 1" "Subj: hello" "Smith was here" "---" "Msg 2" "Subj: again" "Smith again" "---" >"$WS_DIR/mail.cap"
bell_flag() { tm display-message -p -t ws '#{window_bell_flag}'; }

start_shell
for sound in OFF ON; do
  run_wordsnip mail.cap
  wait_until 5 pane_has "Speed Rating:  7" || fail "no set-up menu"
  if [ "$sound" = ON ]; then
    tm send-keys -t ws S
    wait_until 5 pane_has "(S)ound:  ON" || fail "S did not turn Sound on"
  fi
  tm send-keys -t ws Enter
  wait_until 5 pane_has "COMPLETED" || fail "the search did not complete"
  expect_row 3 "║                                                         Names matched:  2    ║"
  case "$sound-$(bell_flag)" in
    OFF-0 | ON-1) ;;
    *) fail "with Sound $sound the bell flag is $(bell_flag)" ;;
  esac
  tm send-keys -t ws Escape
  expect_exit 3 0
done
echo "ok: bell"
