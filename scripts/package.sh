#!/usr/bin/env bash
# Makes the Debian package from a release build linked with the system's shared libraries only (no
# copy of libjpeg-turbo or the C++ runtime inside, as Debian requires): build/package/
# tarvelo_VERSION_ARCH.deb, checked by lintian when it is installed.
#   scripts/package.sh && sudo apt install ./build/package/tarvelo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset package >/dev/null
cmake --build --preset package
rm -rf build/package
(cd build/package-build && cpack -G DEB -B "$PWD/../package")
rm -rf build/package/_CPack_Packages
deb=$(ls build/package/tarvelo_*.deb)
if command -v lintian >/dev/null; then lintian --fail-on error "$deb"; fi
echo "$deb"
