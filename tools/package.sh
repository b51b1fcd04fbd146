#!/usr/bin/env bash
# Builds the Debian package of wordsnip: a release build of the program alone
# in build-package/, then CPack's wordsnip_<version>_<arch>.deb there, then
# lintian on it. Installs what is missing first (the program's build
# dependencies, and dpkg-dev, fakeroot, file and lintian).
#   bash tools/package.sh   (WORDSNIP_BUILD_JOBS=N: build with N jobs)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh --package

# The compiler and linker flags of Debian's own packages, hardening included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWORDSNIP_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j"${WORDSNIP_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
rm -f "$build"/wordsnip_*.deb
(cd "$build" && cpack -G DEB)

deb=$(ls "$build"/wordsnip_*.deb)
echo
echo "package: $deb"
dpkg-deb --field "$deb"
echo
# lintian fails on an error; its warnings and notes are shown.
lintian --display-info "$deb"
echo "lintian: no error"
