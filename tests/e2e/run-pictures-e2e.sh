#!/usr/bin/env bash
# Today's pictures in the real program under Xvfb: a 48-megapixel and a 200-megapixel JPEG made
# here show when clicked, fitted and at 100 % (their pixels on the screen), with the process's
# peak memory reported; a HEIC and a WebP file show, and the HEIC's EXIF rows fill; a RAW file
# shows its preview upright with its EXIF rows and its developed pixels at 100 %, and a RAW file
# with a JPEG twin is listed once; the HEIC and the WebP compared side by side (Ctrl+click, C),
# zoomed to 100 % by Z in both.
#   run-pictures-e2e.sh TARVELO MAKE-LARGE-JPEG
set -u
tarvelo=$1
make_large=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert import exiftool heif-enc cwebp /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME/Desktop" "$work/pics"
pics=$work/pics

# The colour make-large-jpeg gives the block of pixel X Y.
block_colour() { /usr/bin/python3 -c "import sys; i,j=int(sys.argv[1])//256,int(sys.argv[2])//256; print(f'{30+(i*67+j*13)%200},{30+(i*29+j*71)%200},{30+(i*11+j*37)%200}')" "$1" "$2"; }
peak_mib() { awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$app/status"; }

"$make_large" 8000 6000 "$pics/a48.jpg" && "$make_large" 16320 12240 "$pics/b200.jpg"
check "the large JPEGs are made" $?
convert -size 640x480 xc:'rgb(200,60,40)' "$work/c.png" && heif-enc -q 80 "$work/c.png" -o "$pics/c.heic" >/dev/null &&
  exiftool -q -overwrite_original -Make=PhoneMaker -Model=Phone15 -GPSLatitude=35.25 -GPSLatitudeRef=N \
    -GPSLongitude=139.5 -GPSLongitudeRef=E "$pics/c.heic"
check "the HEIC file is made and tagged" $?
convert -size 640x480 xc:'rgb(40,90,210)' "$work/d.png" && cwebp -quiet "$work/d.png" -o "$pics/d.webp"
check "the WebP file is made" $?
# DNG files (tests/support/make-raw-fixture.py): a red preview over green sensor data, stored
# turned a quarter clockwise; and a pair, f.dng with f.jpg.
raw_fixture=$here/../support/make-raw-fixture.py
/usr/bin/python3 "$raw_fixture" "$pics/e.dng" --preview 1200x800 --raw 2400x1600 --orientation 6 &&
  /usr/bin/python3 "$raw_fixture" "$pics/f.dng" --preview 300x200 && convert -size 300x200 xc:orange "$pics/f.jpg"
check "the RAW files are made" $?

start_tarvelo "$pics"
wait_state "len(s['thumbnails']) == 6 and s['searching'] == 0" 60; check "the six pictures are listed" $?
[ "$(state "sorted(t['path'].rsplit('/', 1)[1] for t in s['thumbnails'])")" = "['a48.jpg', 'b200.jpg', 'c.heic', 'd.webp', 'e.dng', 'f.jpg']" ]
check "a RAW file with a JPEG twin is listed once, by the JPEG" $?

for big in a48:8000:6000 b200:16320:12240; do
  IFS=: read -r name w h <<<"$big"
  file=$pics/$name.jpg
  click_thumbnail "$file"
  wait_state "s['shown'] == '$file'" 30; check "$name: shown when clicked" $?
  sleep 0.5
  x=$(state "s['pictureX']"); y=$(state "s['pictureY']")
  near "$(pixel "$x" "$y")" "$(block_colour $((w / 2)) $((h / 2)))" 16; check "$name: fitted, its pixels on the screen" $?
  echo "peak memory after $name fitted: $(peak_mib) MiB"
  xdotool key --window "$id" 1 2>/dev/null
  wait_state "s['zoom'] == 100" 5; check "$name: 100 %" $?
  sleep 1
  x=$(state "s['paneX']"); y=$(state "s['paneY']")
  px=$(state "s['panePictureX']"); py=$(state "s['panePictureY']")
  near "$(pixel "$x" "$y")" "$(block_colour "$px" "$py")" 16; check "$name: at 100 %, the pixels under the pane's centre" $?
  echo "peak memory after $name at 100 %: $(peak_mib) MiB"
  xdotool key --window "$id" 0 2>/dev/null

# Compare: the HEIC on show, the WebP Ctrl+clicked, C; both on the screen at once, Z in both.
click_thumbnail "$pics/c.heic"
wait_state "s['shown'] == '$pics/c.heic'" 10
xdotool mousemove "$(state "[t for t in s['thumbnails'] if t['path'].endswith('d.webp')][0]['screenX']")" \
  "$(state "[t for t in s['thumbnails'] if t['path'].endswith('d.webp')][0]['screenY']")" keydown ctrl click 1 keyup ctrl
sleep 0.3
xdotool key --window "$id" c 2>/dev/null
wait_state "s['comparing'] and s['compareReady']" 10; check "compare: both pictures decoded side by side" $?
sleep 0.3
near "$(pixel "$(($(state "s['compareLeftX']") - 40))" "$(state "s['compareLeftY']")")" 200,60,40 20
check "compare: the HEIC on the left, on the screen" $?
near "$(pixel "$(state "s['compareRightX']")" "$(state "s['compareRightY']")")" 40,90,210 20
check "compare: the WebP on the right, on the screen" $?
xdotool mousemove "$(($(state "s['compareLeftX']") - 40))" "$(state "s['compareLeftY']")"
xdotool key --window "$id" z 2>/dev/null
wait_state "s['compareZoom'] == 100" 10; check "compare: Z shows both at 100 % ($(state "s.get('compareZoom')"))" $?
sleep 0.3
near "$(pixel "$(state "s['compareRightX']")" "$(state "s['compareRightY']")")" 40,90,210 20
check "compare: zoomed, both still on the screen" $?
xdotool key --window "$id" Escape 2>/dev/null
wait_state "not s['comparing']" 5; check "compare: Esc goes back to one picture" $?
done

click_thumbnail "$pics/c.heic"
wait_state "s['shown'] == '$pics/c.heic'" 10; check "HEIC: shown when clicked" $?
sleep 0.3
# Looked at left of the centre: this system's heif-enc writes the right half of a solid picture
# in another colour (heif-convert decodes the same file the same way), so the centre is a seam.
near "$(pixel "$(($(state "s['pictureX']") - 100))" "$(state "s['pictureY']")")" 200,60,40 20
check "HEIC: its pixels on the screen" $?
wait_state "s['rows'][0] == ['メーカー', 'PhoneMaker'] and s['rows'][1][1] == 'Phone15' and s['mapEnabled']" 5
check "HEIC: the EXIF rows fill and the map button is on" $?
# Nothing cut off or covered: the thumbnail list never scrolls sideways and its bar covers no
# thumbnail, the shown picture's thumbnail is marked, the EXIF values take the rest of the pane,
# and a row selected and copied with Ctrl+C reaches the clipboard as "label<TAB>value".
[ "$(state "not s['thumbListHorizontalBar'] and s['thumbListRightmost'] < s['thumbListViewportWidth']")" = True ]
check "the thumbnail list: no sideways bar, no thumbnail under the bar" $?
[ "$(state "s['markAroundShown']")" = True ]; check "the shown picture's thumbnail is marked" $?
[ "$(state "sum(s['exifColumns']) == s['exifViewportWidth'] and not s['exifHorizontalBar']")" = True ]
check "the EXIF values take the width left" $?
xdotool mousemove "$(state "s['exifRowX']")" "$(state "s['exifRowY']")" click 1
sleep 0.2
xdotool key --window "$id" ctrl+c 2>/dev/null
sleep 0.3
copied=$(timeout 5 /usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk, Gdk; print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text())' 2>/dev/null)
[ "$copied" = "$(printf 'メーカー	PhoneMaker')" ]; check "Ctrl+C copies the selected EXIF row ($copied)" $?

click_thumbnail "$pics/d.webp"
wait_state "s['shown'] == '$pics/d.webp'" 10; check "WebP: shown when clicked" $?
sleep 0.3
near "$(pixel "$(state "s['pictureX']")" "$(state "s['pictureY']")")" 40,90,210 20; check "WebP: its pixels on the screen" $?

click_thumbnail "$pics/e.dng"
wait_state "s['shown'] == '$pics/e.dng'" 10; check "RAW: shown when clicked" $?
sleep 0.3
near "$(pixel "$(state "s['pictureX']")" "$(state "s['pictureY']")")" 255,0,0 30; check "RAW: its preview on the screen" $?
wait_state "s['rows'][0] == ['メーカー', 'Tarvelo'] and s['rows'][1][1] == 'Fixture DNG'" 5
check "RAW: its EXIF rows fill" $?
xdotool key --window "$id" 1 2>/dev/null
wait_state "s['zoom'] == 100" 5; check "RAW: 100 %" $?
ok=1
for _ in $(seq 100); do
  near "$(pixel "$(state "s['paneX']")" "$(state "s['paneY']")")" 0,255,0 40 && { ok=0; break; }
  sleep 0.1
done
[ "$ok" = 0 ]; check "RAW: at 100 %, the developed RAW on the screen" $?
[ "$(state "(s['pictureWidth'], s['pictureHeight'])")" = "(1600, 2400)" ]
check "RAW: upright, at the RAW's own size ($(state "(s['pictureWidth'], s['pictureHeight'])"))" $?
xdotool key --window "$id" 0 2>/dev/null

xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done

# At a device pixel ratio of 2: a picture of two-pixel stripes, whose thumbnail at 100 x 75
# logical pixels is 200 x 150 device pixels of one-pixel stripes; drawn for logical pixels
# instead, every pixel of it would be the same grey.
mkdir -p "$work/stripes"
convert -size 400x300 xc: -fx '(i % 4) >= 2' -type TrueColor "$work/stripes/s.png"
rm -f "$work/state.json"
QT_SCALE_FACTOR=2 TARVELO_STATE_FILE=$work/state.json "$tarvelo" "$work/stripes/s.png" >>"$work/tarvelo.log" 2>&1 &
app=$!
pids+=($app)
id=$(timeout 60 xdotool search --sync --name '^Tarvelo( |$)' | head -n 1)
focus_window "$id"
xdotool windowsize "$id" 1260 790; xdotool windowmove "$id" 0 0
wait_state "len(s['thumbnails']) == 1 and s['shown'].endswith('s.png')" 20; check "ratio 2: listed and shown" $?
sleep 0.5
# Device pixels along a row through the thumbnail's middle: one-pixel stripes.
x=$(( $(state "s['thumbnails'][0]['screenX']") * 2 )); y=$(( $(state "s['thumbnails'][0]['screenY']") * 2 ))
import -window root -crop "40x1+$((x - 20))+$y" -depth 8 txt:- >"$work/row.txt"
/usr/bin/python3 - "$work/row.txt" <<'PY'
import re, sys
greys = [int(m.group(1)) for m in (re.search(r"\((\d+),", l) for l in open(sys.argv[1]).readlines()[1:]) if m]
# Neighbouring device pixels differ by most of the range (black beside white), all along.
steps = [abs(a - b) for a, b in zip(greys, greys[1:])]
sys.exit(0 if len(steps) == 39 and min(steps) > 150 else 1)
PY
check "ratio 2: the thumbnail is drawn with device pixels" $?
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done

! grep -q "ERROR: AddressSanitizer\|runtime error" "$work/tarvelo.log"; check "no sanitizer report" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
