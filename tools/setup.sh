#!/usr/bin/env bash
# Installs the Debian packages that wordsnip needs, and only those that are
# missing:
#   tools/setup.sh             everything: the program's build dependencies,
#                              the tests' (GoogleTest, tmux, jq, mandoc,
#                              chromium), the
#                              benchmarks' and the fuzz targets' (clang)
#   tools/setup.sh --program   the program's build dependencies alone
#   tools/setup.sh --package   those and the packaging tools (dpkg-dev for
#                              dpkg-shlibdeps, lintian)
# Extra package names may follow (the benchmark adds its comparison tools:
# tools/setup.sh ripgrep ugrep).
#
# Set WORDSNIP_SKIP_SETUP=1 to skip this step on a machine that is set up by
# other means (for example a distribution without apt).
set -euo pipefail

if [[ ${WORDSNIP_SKIP_SETUP:-} == 1 ]]; then
  exit 0
fi

target=all
case ${1:-} in
  --program) target=program; shift ;;
  --package) target=package; shift ;;
esac

# libvectorscan-dev: the library of the multi-name search. nlohmann-json3-dev:
# the JSON summaries of batch runs. libarchive-dev: compressed captures and
# archives (-z). zlib1g-dev: gzip read with its checks (libarchive checks
# neither a gzip member's CRC nor its length). libtomlplusplus-dev: the
# field entries (--fields), a TOML file. libxxhash-dev: the 128-bit hash of a
# message's identity (-u).
program=(g++ cmake make pkg-config libncurses-dev libvectorscan-dev nlohmann-json3-dev libarchive-dev zlib1g-dev
  libtomlplusplus-dev libxxhash-dev)

case $target in
  program) packages=("${program[@]}" "$@") ;;
  package) packages=("${program[@]}" dpkg-dev file lintian "$@") ;;
  all)
    # The fuzz targets need clang's libFuzzer runtime, which Debian ships in
    # the runtime package of clang's own version; Debian 12's clang is clang 14.
    clang_rt=libclang-rt-14-dev
    if command -v clang >/dev/null 2>&1; then
      major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
      if [[ $major =~ ^[0-9]+$ ]]; then clang_rt=libclang-rt-$major-dev; fi
    fi
    # The tests: GoogleTest, tmux for the terminal tests, jq for the batch's
    # JSON Lines pipeline, mandoc for the manual page's lint.
    packages=("${program[@]}" libgtest-dev tmux jq mandoc libbenchmark-dev clang "$clang_rt")
    # chromium: the HTML report (--html) rendered headless, from file:// only.
    packages+=(chromium "$@")
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: this machine has no dpkg; install these packages (or their equivalents) by hand:" >&2
  echo "  ${packages[*]}" >&2
  echo "then run again with WORDSNIP_SKIP_SETUP=1." >&2
  exit 1
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
  as_root=(sudo)
else
  echo "setup: these Debian packages are needed but missing:" >&2
  echo "  ${missing[*]}" >&2
  echo "setup: not running as root and sudo is not available; install them with" >&2
  echo "  apt-get install ${missing[*]}" >&2
  echo "as root, then run this command again." >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
