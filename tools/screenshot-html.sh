#!/usr/bin/env bash
# Makes doc/html-report.png, the picture of the HTML report in the README:
# the bundled example searched in ALL mode with --html, its page shown by
# headless chromium from file:// (no host name resolves, so no network).
#   tools/screenshot-html.sh [BUILD]   BUILD: the build folder (default build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
program=$build/wordsnip
[[ -x $program ]] || { echo "screenshot-html: build the program first ($program)" >&2; exit 1; }
command -v chromium >/dev/null || { echo "screenshot-html: chromium is missing (tools/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/WORDSNIP.DAT "$root"/examples/bbs.cap "$work"/
(cd "$work" && "$program" --batch -a --html bbs.cap >/dev/null)
chromium --headless --disable-gpu --no-sandbox --no-first-run --hide-scrollbars \
  --host-resolver-rules='MAP * ~NOTFOUND' --proxy-server=127.0.0.1:9 \
  --user-data-dir="$work/profile" --window-size=1000,900 \
  --screenshot="$root/doc/html-report.png" "file://$work/BBSSRT.CAP.HTM" 2>/dev/null
echo "wrote doc/html-report.png"
