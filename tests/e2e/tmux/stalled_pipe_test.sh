#!/usr/bin/env bash
# A compressed capture read from a FIFO that stalls after a first part: at the
# terminal each terminating signal ends the run with 128 + n while the thread
# that decompresses waits for bytes, the terminal is restored and the results
# file keeps the whole messages searched.
. "$(dirname "$0")/lib.sh"

crlf "CAP" "Msg #" "Subj:" "--- End" "~~" "Smith" >"$WS_DIR/WORDSNIP.DAT"
awk 'BEGIN { ORS = "\r\n"
  for (i = 1; i <= 8000; i++) {
    print "Msg #" i; print "Subj: hello"; print "Smith wrote this, and more besides."; print "--- End"
  } }' | gzip -c >"$WS_DIR/first.gz" || fail "could not make the capture"

# A thread of process $1 waits in the read of a pipe.
reads_a_pipe() { grep -qs pipe_read /proc/"$1"/task/*/wchan; }

writer=
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; ws_cleanup' EXIT
start_shell
for signal in TERM HUP INT; do
  rm -f "$WS_DIR/stall.cap" "$WS_DIR/STALLSRT.CAP"
  mkfifo "$WS_DIR/stall.cap" || fail "no FIFO"
  # The first part, then the FIFO stays open with nothing more to read.
  (cat "$WS_DIR/first.gz"; exec sleep 600) >"$WS_DIR/stall.cap" &
  writer=$!
  run_wordsnip -z stall.cap
  wait_until 5 pane_has "Speed Rating:" || fail "no set-up menu"
  tm send-keys -t ws Enter
  wait_until 10 pane_has "Searching:  STALL.CAP" || fail "no progress screen"
  wait_until 5 test -s "$WS_DIR/pid" || fail "no pid"
  pid=$(cat "$WS_DIR/pid")
  wait_until 20 reads_a_pipe "$pid" || fail "the program does not come to wait for the FIFO"
  kill -"$signal" "$pid" || fail "could not signal the program"
  expect_exit 10 $((128 + $(kill -l "$signal")))
  kill "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
  writer=
  [ "$(tail -c 9 "$WS_DIR/STALLSRT.CAP" | od -An -c | tr -d ' ')" = '---End\r\n' ] ||
    fail "the results file does not end with a whole message ($signal)"
  tm send-keys -t ws "clear; echo alive-$signal" Enter
  wait_until 5 pane_has "alive-$signal" || fail "the prompt does not work after $signal"
done
echo "ok: stalled pipe"
