# Shared by the tmux checks (sourced, never run by itself). Each check runs the
# built wordsnip ($1) at a bash prompt inside a private tmux server, sends keys
# and reads the pane back with capture-pane. The server and the scratch folder
# go away however the check ends.
set -u

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 path/to/wordsnip" >&2
  exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed" >&2
  exit 1
fi

WS_BIN=$(realpath "$1")
WS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/wordsnip-tmux.XXXXXX")
WS_SOCKET="ws$$-$(basename "$0" .sh)"
WS_PROMPT='PROMPT$'

tm() { tmux -L "$WS_SOCKET" -f /dev/null "$@"; }

ws_cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$WS_DIR"
}
trap ws_cleanup EXIT
trap 'exit 1' HUP INT TERM
unset TMUX  # a private server, also when the checks run inside tmux

# The pane as it is now, one line per row (trailing blanks dropped).
pane() { tm capture-pane -p -t ws; }
# Row n (from 1) of the pane.
pane_row() { pane | sed -n "${1}p"; }
# Everything the pane holds, scrolled-off lines first, trailing empty lines dropped.
pane_history() { tm capture-pane -p -S - -t ws | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- the pane ---" >&2
  pane >&2 2>/dev/null
  echo "----------------" >&2
  exit 1
}

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms; false on timeout.
wait_until() {
  local limit=$1
  shift
  local tries=$((limit * 20))
  while [ "$tries" -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

pane_has() { pane | grep -qF -- "$1"; }
row_is() { [ "$(pane_row "$1")" = "$2" ]; }

# expect_row N TEXT: row N of the pane reads exactly TEXT (waits a little for it).
expect_row() {
  wait_until 5 row_is "$1" "$2" || fail "row $1 is \"$(pane_row "$1")\", expected \"$2\""
}

# cell_style ROW COLUMN: the look of one cell of the pane, from the SGR codes
# of capture-pane -e, as "fg=F bg=B" (terminal colour numbers, d for the
# default) followed by " bold", " blink", " reverse" where set.
cell_style() {
  local target_row=$1 target_column=$2
  local capture earlier line
  capture=$(tm capture-pane -p -e -t ws)
  # Each line goes on from the look the line before left.
  earlier=$(printf '%s\n' "$capture" | sed -n "1,$((target_row - 1))p" | grep -oE $'\e\\[[0-9;]*m' | tr -d '\n')
  line=$(printf '%s\n' "$capture" | sed -n "${target_row}p")
  LC_ALL=C.UTF-8 _cell_style "$earlier$line" "$target_column"
}

_cell_style() {
  local line=$1 target=$2
  local fg=d bg=d bold=0 blink=0 reverse=0 column=0 i=0 ch params code
  local -a codes
  while [ "$i" -lt "${#line}" ]; do
    ch=${line:i:1}
    if [ "$ch" = $'\e' ] && [ "${line:i+1:1}" = "[" ]; then
      params=${line:i+2}
      params=${params%%m*}
      i=$((i + 3 + ${#params}))
      IFS=';' read -r -a codes <<<"${params:-0}"
      local k=0
      while [ "$k" -lt "${#codes[@]}" ]; do
        code=${codes[k]:-0}
        case "$code" in
          0) fg=d bg=d bold=0 blink=0 reverse=0 ;;
          1) bold=1 ;;
          5) blink=1 ;;
          7) reverse=1 ;;
          22) bold=0 ;;
          25) blink=0 ;;
          27) reverse=0 ;;
          3[0-7]) fg=$((code - 30)) ;;
          39) fg=d ;;
          4[0-7]) bg=$((code - 40)) ;;
          49) bg=d ;;
          9[0-7]) fg=$((code - 90 + 8)) ;;
          10[0-7]) bg=$((code - 100 + 8)) ;;
          38 | 48)
            if [ "${codes[k + 1]:-}" = 5 ]; then
              if [ "$code" = 38 ]; then fg=${codes[k + 2]:-d}; else bg=${codes[k + 2]:-d}; fi
              k=$((k + 2))
            fi
            ;;
        esac
        k=$((k + 1))
      done
      continue
    fi
    column=$((column + 1))
    if [ "$column" -eq "$target" ]; then
      local out="fg=$fg bg=$bg"
      [ "$bold" = 1 ] && out="$out bold"
      [ "$blink" = 1 ] && out="$out blink"
      [ "$reverse" = 1 ] && out="$out reverse"
      echo "$out"
      return 0
    fi
    i=$((i + 1))
  done
  echo "none"
}

# expect_style ROW COLUMN STYLE: the cell looks so (see cell_style).
expect_style() {
  local got
  got=$(cell_style "$1" "$2")
  [ "$got" = "$3" ] || fail "row $1, column $2 looks \"$got\", expected \"$3\""
}

# start_shell [WIDTH HEIGHT]: a clean interactive bash at a known prompt in
# the scratch folder, TERM=xterm-256color and a UTF-8 character type.
start_shell() {
  local width=${1:-80} height=${2:-25}
  tm new-session -d -s ws -x "$width" -y "$height" \
    "cd '$WS_DIR' && exec env -i PATH='$PATH' HOME='$WS_DIR' HISTFILE=/dev/null TERM=xterm-256color \
LC_ALL=C.UTF-8 PS1='$WS_PROMPT ' bash --norc --noprofile -i" ||
    fail "tmux could not start"
  wait_until 10 pane_has "$WS_PROMPT" || fail "no shell prompt"
}

# run_wordsnip ARGS...: types the command at the prompt. The exit status goes
# to $WS_DIR/status once the program has ended, and the pid to $WS_DIR/pid.
run_wordsnip() {
  rm -f "$WS_DIR/status" "$WS_DIR/pid"
  local line="sh -c 'echo \$\$ > pid; exec \"\$0\" \"\$@\"' '$WS_BIN'"
  local arg
  for arg in "$@"; do line="$line '$arg'"; done
  tm send-keys -t ws "clear; $line; echo \$? > status" Enter
}

status_written() { [ -s "$WS_DIR/status" ]; }

# expect_exit SECONDS STATUS: the program ends within SECONDS with STATUS.
expect_exit() {
  wait_until "$1" status_written || fail "the program did not end within $1 s"
  local got
  got=$(cat "$WS_DIR/status")
  [ "$got" = "$2" ] || fail "exit status $got, expected $2"
}

# headless_screen FILE KEYS ARGS...: the final screen the headless program
# leaves for the same run (in a copy of the scratch folder) goes to FILE.
headless_screen() {
  local file=$1 keys=$2
  shift 2
  local copy
  copy=$(mktemp -d "$WS_DIR/headless.XXXXXX")
  find "$WS_DIR" -maxdepth 1 -type f -exec cp {} "$copy/" \;
  (cd "$copy" && printf "$keys" | "$WS_BIN" "$@") >"$file"
}

# expect_final_screen FILE: after the program has ended, the pane holds the
# 25 rows of FILE followed by the shell prompt.
expect_final_screen() {
  wait_until 5 prompt_last || fail "no shell prompt below the final screen"
  pane_history | tail -n 26 | head -n 25 >"$WS_DIR/final.txt"
  if ! diff "$1" "$WS_DIR/final.txt" >&2; then
    fail "the final screen is not left in the terminal (diff above: < expected, > pane)"
  fi
}

prompt_last() { [ "$(pane_history | tail -n 1)" = "$WS_PROMPT" ]; }

# crlf LINES...: the lines joined with CR LF, as captures and data files have them.
crlf() { printf '%s\r\n' "$@"; }

# The pane's terminal modes as "A C K P": alternate screen, cursor shown,
# keypad cursor keys, keypad mode (1 on, 0 off).
terminal_modes() { tm display-message -p -t ws '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}'; }

# save_stty FILE: the shell writes its terminal settings (stty -a) to FILE in
# the scratch folder.
save_stty() {
  rm -f "$WS_DIR/$1"
  tm send-keys -t ws "stty -a > $1" Enter
  wait_until 5 test -s "$WS_DIR/$1" || fail "the shell does not answer"
}
