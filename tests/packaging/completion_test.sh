#!/usr/bin/env bash
# The bash completion, sourced as bash-completion would source it, offers the
# options, their values and the files for the words typed so far.
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
. "$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && mkdir captures && touch bbs.cap WORDSNIP.DAT
failures=0
# expect "WANTED" WORD...: the words of the line, the last one being completed.
expect() {
  local wanted=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _wordsnip 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$wanted" ]]; then
    echo "FAIL: '$*' gives '$got', wanted '$wanted'"
    failures=$((failures + 1))
  fi
}
expect "--batch" wordsnip --ba
expect "--encoding=" wordsnip --enc
expect "--label= --leftover --lf" wordsnip --l
expect "cp437 latin1 utf-8" wordsnip -E ""
expect "utf-8" wordsnip --encoding = u
expect "utf-8" wordsnip --encoding=u
expect "$(seq 1 "$(nproc)" | sort | tr '\n' ' ' | sed 's/ $//')" wordsnip -j ""
expect "captures" wordsnip -o ""
expect "WORDSNIP.DAT" wordsnip --data W
expect "bbs.cap" wordsnip -b b
# Right after the "=" of --option=, which bash gives as a word of its own.
expect "cp437 latin1 utf-8" wordsnip --encoding =
expect "WORDSNIP.DAT bbs.cap captures" wordsnip --data =
expect "captures" wordsnip --output-dir =
expect "$(seq 1 "$(nproc)" | sort | tr '\n' ' ' | sed 's/ $//')" wordsnip --jobs =
expect "" wordsnip --label =
expect "every found" wordsnip --tally =
expect "found" wordsnip --tally=f
expect "" wordsnip --label ""
expect "" wordsnip -- --
# The run's names: a names file is a file, a name is the user's.
expect "bbs.cap" wordsnip -f b
expect "WORDSNIP.DAT bbs.cap captures" wordsnip --names-file =
expect "" wordsnip -e ""
expect "--translit" wordsnip --tr
expect "--name= --names-file= --names-utf8" wordsnip --name
exit $((failures > 0))
