# bash completion for wordsnip(1): the options, their values and the files.
# Installed as /usr/share/bash-completion/completions/wordsnip; it may also be
# sourced by hand (. completions/wordsnip.bash). Needs nothing but bash.

_wordsnip() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # --option=value: bash splits at the "=", so the option stands before it,
  # and the "=" is the word at hand until the value's first character.
  if [[ $cur == = && $prev == --* ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
  fi

  local long_options='--subjects --all --leftover --no-case-check --sound --data= --batch --jobs= --tally --tally=
    --json --quiet --help --version --check --decompress --label= --recursive --output-dir= --lf
    --encoding= --names-utf8 --fold --utf8-reports
    --fields= --since= --until= --area= --from= --to= --hits
    --fuzzy --fuzzy= --rule='
  # The run's names.
  long_options+=' --name= --names-file= --variants --translit'
  local short_options='-s -a -l -c -d -b -j -t -q -h -V -z -r -o -E -i'
  short_options+=' -e -f'
  # The same message once.
  long_options+=' --unique'
  # Message bases.
  long_options+=' --format= --kludges'
  short_options+=' -u'
  # The HTML report.
  long_options+=' --html'

  compopt +o nospace 2>/dev/null
  case $prev in
    -d | --data | --fields)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    -o | --output-dir)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    -E | --encoding)
      mapfile -t COMPREPLY < <(compgen -W 'cp437 utf-8 latin1' -- "$cur")
      return
      ;;
    -j | --jobs)
      local processors
      processors=$(nproc 2>/dev/null || echo 1)
      mapfile -t COMPREPLY < <(compgen -W "$(seq 1 "$processors")" -- "$cur")
      return
      ;;
    --tally)
      mapfile -t COMPREPLY < <(compgen -W 'every found' -- "$cur")
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W 'text qwk pkt msg jam auto' -- "$cur")
      return
      ;;
    --fuzzy)
      mapfile -t COMPREPLY < <(compgen -W '1 2' -- "$cur")
      return
      ;;
    -f | --names-file)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --rule | -e | --name)
      # An expression over the names of the list, or a name of the user's:
      # nothing to offer.
      COMPREPLY=()
      return
      ;;
    --label)
      # A name such as stdin.cap, made up by the user: no file to offer.
      COMPREPLY=()
      return
      ;;
  esac

  # Once -- has been given, every word is a file.
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  done

  case $cur in
    --*)
      mapfile -t COMPREPLY < <(compgen -W "$long_options" -- "$cur")
      # An option that takes a value waits for it after the "=".
      [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
      ;;
    -*)
      mapfile -t COMPREPLY < <(compgen -W "$short_options $long_options" -- "$cur")
      ;;
    *)
      # The captures: files, and folders (a path to them, or for -r).
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      ;;
  esac
}
complete -F _wordsnip wordsnip
