#!/usr/bin/env bash
# Acting on pictures in the real program under Xvfb: Ctrl+R turns the shown JPEG on disk (without
# loss: the pixels are jpegtran's) and on the screen; Delete moves it to the desktop's trash and
# shows the next; Ctrl+Z brings it back to its place and shows it again; an EXIF row edited in
# the pane (a double click, the new text, Enter) is what tarvelo-exif then reads; a picture whose
# name is no UTF-8 is listed, shown and rated.
#   run-acting-e2e.sh TARVELO TARVELO-EXIF
set -u
tarvelo=$1
exif_tool=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert import jpegtran djpeg exiftool /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$work/pics"
pics=$work/pics

# Red on the left, blue on the right: a quarter turn clockwise puts the red on top.
convert -size 320x240 xc:'rgb(220,30,30)' -size 320x240 xc:'rgb(30,30,220)' +append -quality 95 "$pics/a.jpg" &&
  convert -size 640x480 xc:'rgb(40,160,60)' -quality 95 "$pics/b.jpg"
check "the pictures are made" $?
jpegtran -perfect -copy all -rotate 90 "$pics/a.jpg" >"$work/expected.jpg"

start_tarvelo "$pics/a.jpg"
wait_state "len(s['thumbnails']) == 2 and s['searching'] == 0 and s['shown'] == '$pics/a.jpg'" 60
check "listed, a.jpg shown" $?
sleep 0.3
# The pixel a quarter of the picture's height above its centre: red once turned.
above() { pixel "$(state "s['pictureX']")" "$(( $(state "s['pictureY']") - $(state "s['pictureHeight']") / 4 ))"; }

xdotool key --window "$id" ctrl+r
for _ in $(seq 50); do near "$(above)" 220,30,30 40 && break; sleep 0.1; done
near "$(above)" 220,30,30 40; check "Ctrl+R: turned on the screen" $?
size=$(identify -format '%wx%h' "$pics/a.jpg[0]" 2>&1)
[ "$size" = 240x640 ]; check "Ctrl+R: turned on disk ($size)" $?
cmp -s <(djpeg -ppm "$pics/a.jpg") <(djpeg -ppm "$work/expected.jpg"); check "Ctrl+R: without loss, jpegtran's pixels" $?

xdotool key --window "$id" Delete
wait_state "s['shown'] == '$pics/b.jpg'" 10; check "Delete: the next picture shows" $?
[ ! -e "$pics/a.jpg" ] && [ -e "$XDG_DATA_HOME/Trash/files/a.jpg" ] && [ -e "$XDG_DATA_HOME/Trash/info/a.jpg.trashinfo" ]
check "Delete: the file is in the trash with its .trashinfo" $?
wait_state "len(s['thumbnails']) == 1" 10; check "Delete: its thumbnail leaves the list" $?

xdotool key --window "$id" ctrl+z
wait_state "s['shown'] == '$pics/a.jpg'" 10; check "Ctrl+Z: the picture is back and shown" $?
[ -e "$pics/a.jpg" ] && [ ! -e "$XDG_DATA_HOME/Trash/info/a.jpg.trashinfo" ]; check "Ctrl+Z: back in its place" $?
wait_state "len(s['thumbnails']) == 2" 10; check "Ctrl+Z: its thumbnail is back" $?

# The first row (the maker) edited in place.
xdotool mousemove "$(state "s['exifRowX']")" "$(state "s['exifRowY']")" click --repeat 2 --delay 80 1
sleep 0.3
xdotool key --window "$id" ctrl+a
xdotool type --delay 20 "EditedMaker"
xdotool key --window "$id" Return
for _ in $(seq 50); do "$exif_tool" "$pics/a.jpg" 2>/dev/null | grep -q '^メーカー=EditedMaker$' && break; sleep 0.1; done
"$exif_tool" "$pics/a.jpg" | grep -q '^メーカー=EditedMaker$'; check "an EXIF row edited in the pane: tarvelo-exif reads it" $?
wait_state "s['rows'][0] == ['メーカー', 'EditedMaker']" 5; check "the pane shows what the file has" $?

# A picture copied in from a card written elsewhere, its name Latin-1 ("café.jpg", no UTF-8):
# listed by the folder's watch, shown when clicked, and Ctrl+3 rates that very file.
odd=$(printf '%s/caf\351.jpg' "$pics")
convert -size 400x300 xc:'rgb(240,150,20)' -quality 95 "$odd"
wait_state "len(s['thumbnails']) == 3" 10; check "a name that is no UTF-8: listed" $?
n=$(state "[i for i, t in enumerate(s['thumbnails']) if 'caf' in t['path']][0]")
xdotool mousemove "$(state "s['thumbnails'][$n]['screenX']")" "$(state "s['thumbnails'][$n]['screenY']")" click 1
wait_state "'caf' in s['shown']" 10; check "a name that is no UTF-8: shown when clicked" $?
sleep 0.3
near "$(pixel "$(state "s['pictureX']")" "$(state "s['pictureY']")")" 240,150,20 24
check "a name that is no UTF-8: its pixels on the screen" $?
xdotool key --window "$id" ctrl+3
for _ in $(seq 50); do [ "$(exiftool -s3 -XMP:Rating "$odd")" = 3 ] && break; sleep 0.1; done
[ "$(exiftool -s3 -XMP:Rating "$odd")" = 3 ]; check "a name that is no UTF-8: Ctrl+3 rates the file" $?
[ "$(find "$pics" -maxdepth 1 -type f | wc -l)" = 3 ]; check "a name that is no UTF-8: no other file made" $?

xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! grep -q "ERROR: AddressSanitizer\|runtime error" "$work/tarvelo.log"; check "no sanitizer report" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
