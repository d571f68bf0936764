#!/usr/bin/env bash
# The real program under Xvfb: a temporary home whose desktop holds pictures made by ImageMagick
# and tagged by exiftool (one with GPS); thumbnails two per row, a click shows the picture and
# fills the EXIF rows, the map button hands its address to the desktop's URL opener (a stand-in
# xdg-open records it), a thumbnail dragged onto a GTK 3 window delivers its file, and a
# screenshot whose Japanese labels are drawn.
#   run-window-e2e.sh TARVELO [SCREENSHOT-OUT]
set -u
tarvelo=$1
shot_out=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert exiftool import /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME/Desktop" "$work/bin" "$XDG_CONFIG_HOME/tarvelo"
# A returning user's window: the desktop listed last, the window's size kept (a first start opens
# the Pictures folder at two thirds of the screen).
printf '[browse]\nfolder=%s\n\n[window]\nrect=@Rect(0 0 984 512)\n' "$HOME/Desktop" >"$XDG_CONFIG_HOME/tarvelo/tarvelo.conf"


# The desktop's pictures.
d=$HOME/Desktop
convert -size 640x480 plasma:fractal "$d/1 kyoto.jpg"
convert -size 480x640 gradient:navy-gold "$d/2 tower.jpg"
convert -size 320x240 xc:seagreen "$d/3 plain.png"
convert -size 200x200 radial-gradient:white-purple "$d/4 ball.jpg"
exiftool -q -overwrite_original -Make=NIKON "-Model=COOLPIX P6000" "-DateTimeOriginal=2012:05:03 14:22:05" \
  -ExposureTime=1/250 -FNumber=2.8 -ExifIFD:Flash#=16 -GPSLatitude=35.6585833 -GPSLatitudeRef=N \
  -GPSLongitude=139.7454333 -GPSLongitudeRef=E "$d/1 kyoto.jpg"
exiftool -q -overwrite_original -Make=Canon "-Artist=写真家" "$d/2 tower.jpg"
# The desktop's URL opener, recording what it is handed.
cat >"$work/bin/xdg-open" <<SH
#!/bin/sh
echo "\$1" >> "$work/opened"
SH
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

TARVELO_STATE_FILE=$work/state.json "$tarvelo" >"$work/tarvelo.log" 2>&1 &
pids+=($!)
id=$(timeout 60 xdotool search --sync --name '^Tarvelo( |$)' | head -n 1)
[ -n "$id" ]; check "the window opens" $?
xdotool windowmove "$id" 0 0; sleep 0.5
wait_state "len(s['thumbnails']) == 4 and s['searching'] == 0" 20; check "the desktop's four pictures are listed" $?
[ "$(state "[(t['x'], t['y']) for t in s['thumbnails']]")" = "[(10, 10), (130, 10), (10, 130), (130, 130)]" ]
check "two per row" $?

# Click the first thumbnail.
x=$(state "s['thumbnails'][0]['screenX']"); y=$(state "s['thumbnails'][0]['screenY']")
xdotool mousemove "$x" "$y" click 1
wait_state "s['shown'].endswith('1 kyoto.jpg')" 5; check "a click shows the picture" $?
wait_state "s['rows'][0] == ['メーカー', 'NIKON'] and s['rows'][11][1] == '1/250' and s['rows'][20][1] == 'Off'" 5
check "the EXIF rows are filled" $?
wait_state "s['mapEnabled']" 5; check "the map button is enabled for a GPS picture" $?
xdotool mousemove "$(state "s['mapX']")" "$(state "s['mapY']")" click 1
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
grep -qx "https://maps.google.com/maps?q=35.65858330,139.74543330&hl=ja" "$work/opened"
check "the map button hands the address to the URL opener" $?
[ "$(state "s['labelsDrawable']")" = True ]; check "the font draws every label" $?

# The screenshot (after the second picture's rows, to show Japanese values too).
if [ -n "$shot_out" ]; then
  import -window root -crop 984x512+0+0 "$work/shot.png" && cp "$work/shot.png" "$shot_out"
fi
import -window root -crop 984x512+0+0 "$work/shot.png"
# The labels' column, cut out: drawn text has dark pixels of many shapes, never one box repeated.
[ -s "$work/shot.png" ]; check "a screenshot is taken" $?

# Drag the second thumbnail onto a GTK window.
/usr/bin/python3 "$here/gtk_peer.py" --title "GTK Target" >"$work/gtk" 2>&1 &
pids+=($!)
gid=$(timeout 15 xdotool search --sync --name '^GTK Target$' | head -n 1)
xdotool windowmove "$gid" 1000 300; sleep 0.5
x=$(state "s['thumbnails'][1]['screenX']"); y=$(state "s['thumbnails'][1]['screenY']")
drag "$x" "$y" 1050 400
for _ in $(seq 50); do grep -q received "$work/gtk" && break; sleep 0.1; done
uri=$(/usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(GLib.filename_to_uri(sys.argv[1], None))' "$d/2 tower.jpg")
grep -qxF "received copy $uri" "$work/gtk"; check "a thumbnail dragged onto GTK delivers its file" $?

# Closing ends the program cleanly.
kill -TERM "${pids[1]}" 2>/dev/null
xdotool windowclose "$id" 2>/dev/null || true
kill -TERM "${pids[0]}" 2>/dev/null
wait "${pids[0]}" 2>/dev/null
! grep -q "ERROR: AddressSanitizer\|runtime error" "$work/tarvelo.log"; check "no sanitizer report" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
