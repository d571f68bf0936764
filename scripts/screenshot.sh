#!/usr/bin/env bash
# Remakes docs/screenshot.png: the release build under a virtual X server, on a desktop of
# camera-like pictures made here (a landscape drawn by ImageMagick, tagged by exiftool the way a
# camera tags its files), with one of them shown and its EXIF rows filled, in the language of
# LOCALE (Japanese by default; en_US.UTF-8 makes the English window's picture). TARVELO_BIN names
# another build's program (nothing is built then).
#   scripts/screenshot.sh [OUT [LOCALE]]   (default docs/screenshot.png ja_JP.UTF-8)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
locale=${2:-ja_JP.UTF-8}
bin=${TARVELO_BIN:-build/release/viewer/tarvelo}
if [ -z "${TARVELO_BIN:-}" ]; then
  scripts/deps.sh
  cmake --preset release >/dev/null && cmake --build --preset release >/dev/null
fi
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/tarvelo" && chmod 700 "$XDG_RUNTIME_DIR"
d=$HOME/Desktop
# A returning user's window, on the desktop folder (a first start would open the Pictures folder).
printf '[browse]\nfolder=%s\n' "$d" >"$XDG_CONFIG_HOME/tarvelo/tarvelo.conf"

# A landscape: sky, hills and a low sun, in a few lights.
landscape() {  # OUT SKY-TOP SKY-BOTTOM HILL-DARK HILL-LIGHT SEED
  convert -size 1200x800 gradient:"$2"-"$3" \
    \( -seed "$6" -size 1200x420 plasma:fractal -blur 0x2 -colorspace gray +level-colors "$4","$5" \
       -background none -wave 36x900 \) -gravity south -composite \
    \( -size 260x260 radial-gradient:'#fff6d8'-none \) -gravity northeast -geometry +220+120 -composite \
    -quality 90 "$1"
}
landscape "$d/DSC_0412.JPG" '#3f74c4' '#f2d7a6' '#2d5a27' '#98b257' 7
landscape "$d/DSC_0413.JPG" '#27406e' '#e8a26b' '#3b4a2a' '#7d8f4a' 11
landscape "$d/DSC_0415.JPG" '#6aa2e0' '#e9f3fb' '#3d6b35' '#b6c96a' 3
landscape "$d/DSC_0418.JPG" '#1d2a4f' '#c56f4d' '#26331f' '#5e6b3a' 5
convert "$d/DSC_0413.JPG" -rotate 90 "$d/DSC_0420.JPG"
exiftool -q -overwrite_original -Make="NIKON CORPORATION" -Model="NIKON D750" -Software="Ver.1.10" \
  "-Artist=山田 太郎" "-Copyright=(C) 2024 Yamada" -ExifVersion=0231 -ExifImageWidth=1200 -ExifImageHeight=800 \
  "-UserComment=夕方の丘" "-DateTimeOriginal=2024:10:19 17:02:41" "-CreateDate=2024:10:19 17:02:41" \
  -ExposureTime=1/250 -FNumber=8 -ShutterSpeedValue=1/250 -ApertureValue=8 -BrightnessValue=7.2 \
  -ExposureCompensation=-0.3 -MaxApertureValue=4 -SubjectDistance=25 -LightSource#=1 -ExifIFD:Flash#=16 \
  -FocalLength=35 -ExifIFD:SubjectLocation="600 400" -SensingMethod#=2 -FileSource#=3 \
  -GPSLatitude=35.3606 -GPSLatitudeRef=N -GPSLongitude=138.7274 -GPSLongitudeRef=E "$d"/*.JPG

display=:$((90 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$locale" TARVELO_STATE_FILE="$work/state.json" "$bin" >/dev/null 2>&1 &
id=$(timeout 15 xdotool search --sync --name '^Tarvelo( |$)' | head -n 1)
xdotool windowsize "$id" 1200 700; xdotool windowmove "$id" 0 0
state() { /usr/bin/python3 -c "import json,sys; s=json.load(open('$work/state.json')); print(eval(sys.argv[1]))" "$1"; }
for _ in $(seq 100); do [ "$(state "len(s['thumbnails']) == 5 and s['searching'] == 0" 2>/dev/null)" = True ] && break; sleep 0.1; done
xdotool mousemove "$(state "s['thumbnails'][0]['screenX']")" "$(state "s['thumbnails'][0]['screenY']")" click 1
for _ in $(seq 50); do [ "$(state "s['rows'][0][1] == 'NIKON CORPORATION'" 2>/dev/null)" = True ] && break; sleep 0.1; done
xdotool mousemove 600 790
sleep 0.5
import -window root -crop 1200x700+0+0 "$work/shot.png"
cp "$work/shot.png" "$out"
echo "wrote $out"
