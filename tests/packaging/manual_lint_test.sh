#!/usr/bin/env bash
# The manual page, as written and as installed, draws no warning from mandoc's
# lint (its style notes on source lines over 80 bytes aside) nor from man's
# formatter. Skipped (77) when neither tool is installed.
#   manual_lint_test.sh PAGE...
set -uo pipefail
ran=0 status=0
if command -v mandoc >/dev/null 2>&1; then
  ran=1
  out=$(mandoc -Tlint -Wwarning "$@" 2>&1)
  if [[ -n $out ]]; then
    echo "mandoc -Tlint:"; echo "$out"; status=1
  fi
fi
if command -v man >/dev/null 2>&1 && man --help 2>&1 | grep -q -- --warnings; then
  ran=1
  for page in "$@"; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $out ]]; then
      echo "man --warnings $page:"; echo "$out"; status=1
    fi
  done
fi
if [[ $ran == 0 ]]; then
  echo "neither mandoc nor man is installed: skipped"
  exit 77
fi
exit "$status"
