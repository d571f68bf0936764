#!/usr/bin/env bash
# Colours in the real program under Xvfb: an Adobe RGB JPEG and a Display P3 HEIC (each with its
# profile embedded) show as the colours they hold, in the pane and in the thumbnail list; a
# display profile set on the root window (as a colour manager sets it) converts what is shown
# into it, an untagged (sRGB) picture too, and taking it off goes back to sRGB.
#   run-colours-e2e.sh TARVELO COLOUR-FIXTURE
set -u
tarvelo=$1
fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert import heif-enc /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME/Desktop" "$work/pics"
pics=$work/pics

for p in srgb adobe p3; do "$fixture" profile $p "$work/$p.icc" || exit 1; done
# sRGB colours converted into the pictures' spaces: what the files store is not what they show.
convert -size 640x480 xc:'rgb(200,60,60)' -profile "$work/srgb.icc" -profile "$work/adobe.icc" -quality 97 \
  "$pics/adobe.jpg"
check "the Adobe RGB JPEG is made" $?
convert -size 640x480 xc:'rgb(60,160,90)' -profile "$work/srgb.icc" -profile "$work/p3.icc" -depth 8 \
  "PNG24:$work/p3.png" && heif-enc -q 95 "$work/p3.png" -o "$pics/p3.heic" >/dev/null
check "the Display P3 HEIC is made" $?
convert -size 640x480 xc:'rgb(200,60,60)' "PNG24:$pics/plain.png"
check "the untagged PNG is made" $?
stored_adobe=$(convert "$pics/adobe.jpg" -depth 8 -format '%[fx:int(255*p{5,5}.r+.5)],%[fx:int(255*p{5,5}.g+.5)],%[fx:int(255*p{5,5}.b+.5)]' info:)
# The P3 picture's colour as an Adobe RGB display shows it.
on_adobe=$(convert -size 1x1 xc:'rgb(60,160,90)' -profile "$work/srgb.icc" -profile "$work/adobe.icc" -depth 8 \
  -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:)
# The untagged (sRGB) red as an Adobe RGB display shows it.
red_on_adobe=$(convert -size 1x1 xc:'rgb(200,60,60)' -profile "$work/srgb.icc" -profile "$work/adobe.icc" -depth 8 \
  -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:)
echo "Adobe RGB JPEG stores $stored_adobe; on an Adobe RGB display the P3 green is $on_adobe, the sRGB red $red_on_adobe"

thumbnail_pixel() {  # path
  local n
  n=$(state "[t['path'] for t in s['thumbnails']].index('$1')")
  pixel "$(state "s['thumbnails'][$n]['screenX']")" "$(state "s['thumbnails'][$n]['screenY']")"
}
picture_pixel() { pixel "$(state "s['pictureX']")" "$(state "s['pictureY']")"; }

start_tarvelo "$pics"
wait_state "len(s['thumbnails']) == 3 and s['searching'] == 0" 60; check "the three pictures are listed" $?
sleep 0.5

near "$(thumbnail_pixel "$pics/adobe.jpg")" 200,60,60 6; check "Adobe RGB JPEG: its colour in the list" $?
near "$(thumbnail_pixel "$pics/p3.heic")" 60,160,90 6; check "Display P3 HEIC: its colour in the list" $?
click_thumbnail "$pics/adobe.jpg"
wait_state "s['shown'] == '$pics/adobe.jpg'" 10; check "Adobe RGB JPEG: shown" $?
sleep 0.3
near "$(picture_pixel)" 200,60,60 5; check "Adobe RGB JPEG: its colour in the pane" $?
! near "$(picture_pixel)" "$stored_adobe" 5; check "Adobe RGB JPEG: not its stored values" $?
click_thumbnail "$pics/p3.heic"
wait_state "s['shown'] == '$pics/p3.heic'" 10; check "Display P3 HEIC: shown" $?
sleep 0.3
near "$(picture_pixel)" 60,160,90 5; check "Display P3 HEIC: its colour in the pane" $?

# A display profile appears: the picture and the list are made again for it.
"$fixture" display "$work/adobe.icc"
for _ in $(seq 50); do near "$(picture_pixel)" "$on_adobe" 5 && break; sleep 0.1; done
near "$(picture_pixel)" "$on_adobe" 5; check "an Adobe RGB display: the pane's picture converted into it" $?
wait_state "len(s['thumbnails']) == 3 and s['searching'] == 0" 30
for _ in $(seq 50); do near "$(thumbnail_pixel "$pics/p3.heic")" "$on_adobe" 6 && break; sleep 0.1; done
near "$(thumbnail_pixel "$pics/p3.heic")" "$on_adobe" 6; check "an Adobe RGB display: the thumbnail converted into it" $?
click_thumbnail "$pics/plain.png"
wait_state "s['shown'] == '$pics/plain.png'" 10; check "the untagged PNG: shown" $?
sleep 0.3
near "$(picture_pixel)" "$red_on_adobe" 5; check "an Adobe RGB display: an sRGB picture converted into it" $?
"$fixture" display --remove
for _ in $(seq 50); do near "$(picture_pixel)" 200,60,60 2 && break; sleep 0.1; done
near "$(picture_pixel)" 200,60,60 2; check "the display profile removed: sRGB again, the values as they are" $?

xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! grep -q "ERROR: AddressSanitizer\|runtime error" "$work/tarvelo.log"; check "no sanitizer report" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
