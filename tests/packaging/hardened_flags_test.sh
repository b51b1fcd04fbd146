#!/usr/bin/env bash
# The sources that make the program's system calls compile without a warning
# under the flags of Debian's own packages (tools/package.sh), where glibc
# marks the calls whose result must be looked at: what the package build
# warns about shows here as an error.
#   hardened_flags_test.sh COMPILER SOURCE_DIR
set -uo pipefail
compiler=$1
source_dir=$2
if command -v dpkg-buildflags >/dev/null 2>&1; then
  flags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) \
$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
else
  flags="-O2 -D_FORTIFY_SOURCE=2"
fi
# shellcheck disable=SC2086 # the flags are words
find "$source_dir/src/base" "$source_dir/src/input" -name '*.cpp' -print0 |
  xargs -0 -P "$(nproc 2>/dev/null || echo 2)" -I{} \
    "$compiler" -std=c++20 -c -o /dev/null $flags -Wall -Wextra -Wpedantic -Werror -I"$source_dir/src" {}
