#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts Tarvelo.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tarvelo needs a display; without one, run it in a virtual one: xvfb-run ./run.sh" >&2
  exit 2
fi
exec build/release/viewer/tarvelo
