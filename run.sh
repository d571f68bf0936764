#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts Tarvelo. Until the window exists it
# runs tarvelo-exif on the files given.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/tools/tarvelo-exif "$@"
