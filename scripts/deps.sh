#!/usr/bin/env bash
# The one list of Debian packages Tarvelo needs to build, test and run. Installs only what is
# missing: apt-get as root, through sudo otherwise.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # the sources' one format, checked by test.sh; the package's dependencies (dpkg-shlibdeps)
  clang-format dpkg-dev
  # libraries; Qt's translation tools make the English texts' .qm files
  qt6-base-dev qt6-l10n-tools libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libgl-dev libheif-dev
  # RAW files: their embedded previews, and decoding when there is none
  libraw-dev
  # XMP packets and sidecars: ratings, colour labels
  libexempi-dev
  # colour management, and the X11 property that carries the display's profile
  liblcms2-dev zlib1g-dev libxcb1-dev
  # WebP and TIFF pictures for Qt's image readers (HEIF and AVIF are read by our own format)
  qt6-image-formats-plugins
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # peers the tests check against and make fixtures with
  libimage-exiftool-perl exiv2 imagemagick libheif-examples webp libvips-tools liblcms2-utils libjpeg-turbo-progs
  # the AppStream metadata's validator
  appstream
  # RAW files for the benchmark's peer and the checks: LibRaw's own tools
  libraw-bin
  # the real window under a virtual X server, and a GTK drag-and-drop peer
  xvfb xauth xdotool python3-gi gir1.2-gtk-3.0
  # the window on Wayland (Qt's plugin), and a headless compositor for its end-to-end test
  qt6-wayland weston
  # Japanese glyphs for the user interface; Qt's own texts (a dialog's buttons) in the user's language
  fonts-noto-cjk qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
