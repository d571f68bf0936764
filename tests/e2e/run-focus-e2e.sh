#!/usr/bin/env bash
# The camera's focus areas and the shooting facts in the real program under Xvfb: a grey picture
# whose EXIF SubjectArea is known (one as stored, one with Orientation 6, so turned upright) shows
# its area's frame where it should be once F is on, and not before; the frame follows a zoom; Z
# zooms to 100 % about the area, not the pointer; it is drawn over both pictures in compare; a
# picture without a record says so; F is kept for the next start. I shows the line of shooting
# facts over the picture's foot, with the lens and the ISO speed the maker's note gives for the
# corpus's Canon and Nikon files that have no EXIF LensModel.
# The panel of every tag lists the maker note's tags and its search keeps those it names.
#   run-focus-e2e.sh TARVELO [CORPUS]
set -u
tarvelo=$1
corpus=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert import exiftool /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$work/pics"
pics=$work/pics

# 1200 x 800, grey, a subject of 200 x 100 about (900, 200) as stored: the frame's left edge at
# x = 800 of the stored picture.
convert -size 1200x800 xc:'rgb(128,128,128)' -quality 95 "$pics/a-stored.jpg"
exiftool -q -overwrite_original -ExifIFD:SubjectArea='900 200 200 100' -IFD0:Make=Canon -IFD0:Model='Canon EOS R5' \
  -ExifIFD:LensModel='RF24-105mm F4 L IS USM' -ExifIFD:FocalLength=50 -ExifIFD:FNumber=5.6 -ExifIFD:ExposureTime=0.004 \
  -ExifIFD:ISO=400 -ExifIFD:ExposureCompensation=0.7 -ExifIFD:DateTimeOriginal='2026:05:01 14:03:22' "$pics/a-stored.jpg"
cp "$pics/a-stored.jpg" "$pics/b-turned.jpg"
exiftool -q -overwrite_original -n -IFD0:Orientation=6 "$pics/b-turned.jpg"
convert -size 1200x800 xc:'rgb(128,128,128)' -quality 95 "$pics/c-none.jpg"

# The frame of a probed area [x, y, w, h, role]: its left edge's middle, and a point well inside.
area() { state "s['pictureFacts']['focusAreas'][0][$1]"; }
edge_is_blue() {  # x y: a blue frame pixel (the subject's colour) at the left edge's middle
  near "$(pixel "$1" "$2")" 64,170,255 60
}

start_tarvelo "$pics/a-stored.jpg"
wait_state "s['shown'] == '$pics/a-stored.jpg' and s['searching'] == 0" 60
check "the picture shows" $?
wait_state "s['pictureFacts']['focusShown'] == False and s['pictureFacts']['focusAreas'] == []" 10
check "no focus areas drawn before F" $?
x0=$(state "s['pictureRect'][0] + s['pictureRect'][2] * 800 // 1200"); y0=$(state "s['pictureRect'][1] + s['pictureRect'][3] * 200 // 800")
before=$(pixel "$x0" "$y0")
xdotool key --window "$id" f
wait_state "len(s['pictureFacts']['focusAreas']) == 1" 10; check "F: the subject area is drawn" $?
sleep 0.3
ax=$(area 0); ay=$(area 1); aw=$(area 2); ah=$(area 3)
# Where the stored picture puts it: 800/1200 of the width in, 150/800 of the height down.
/usr/bin/python3 - $(state "' '.join(map(str, s['pictureRect']))") "$ax" "$ay" "$aw" "$ah" <<'PY'
import sys
px, py, pw, ph, ax, ay, aw, ah = map(float, sys.argv[1:])
ok = abs(ax - (px + pw * 800 / 1200)) <= 2 and abs(ay - (py + ph * 150 / 800)) <= 2 and \
     abs(aw - pw * 200 / 1200) <= 2 and abs(ah - ph * 100 / 800) <= 2
sys.exit(0 if ok else 1)
PY
check "the area where the SubjectArea puts it ($ax $ay $aw $ah)" $?
mid=$((ay + ah / 2))
edge_is_blue "$ax" "$mid"; check "its frame's pixels are on the screen ($(pixel "$ax" "$mid"), grey before: $before)" $?
near "$(pixel $((ax + aw / 2)) "$mid")" 128,128,128 12; check "inside the frame the picture is untouched" $?

# Zoom: + twice; the area is drawn larger, at its place on the zoomed picture.
xdotool key --window "$id" plus; xdotool key --window "$id" plus
wait_state "s['zoom'] > 0" 10
sleep 0.5
/usr/bin/python3 -c "
import json,sys; s=json.load(open('$work/state.json')); a=s['pictureFacts']['focusAreas'][0]
sys.exit(0 if abs(a[2] - s['pictureWidth'] * 200 / 1200) <= 2 else 1)"
check "zoomed, the frame is the area's size at the zoom ($(state "s['pictureFacts']['focusAreas'][0]"))" $?
xdotool key --window "$id" 0
wait_state "s['zoom'] == 0" 10

# Z about the area: the pointer far from it, at the picture's lower left.
ax=$(area 0); ay=$(area 1)
xdotool mousemove "$(state "s['pictureRect'][0] + 20")" "$(state "s['pictureRect'][1] + s['pictureRect'][3] - 20")"
xdotool key --window "$id" z
wait_state "s['zoom'] == 100" 10; check "Z: 100 %" $?
sleep 0.5
nx=$(area 0); ny=$(area 1); nw=$(area 2)
[ "${nw:-0}" -ge 195 ] && [ "${nw:-0}" -le 205 ] && [ $((nx - ax)) -ge -60 ] && [ $((nx - ax)) -le 60 ] &&
  [ $((ny - ay)) -ge -60 ] && [ $((ny - ay)) -le 60 ]
check "Z keeps the focus area where it was, at its full 200 pixels ($ax,$ay -> $nx,$ny, $nw wide)" $?
edge_is_blue "$nx" "$((ny + 50))"; check "at 100 % its frame is on the screen" $?
xdotool key --window "$id" z
wait_state "s['zoom'] == 0" 10

# Turned upright by Orientation 6: stored (800..1000, 150..250) of 1200 x 800 is upright
# (550..650, 800..1000) of 800 x 1200.
xdotool key --window "$id" Right
wait_state "s['shown'] == '$pics/b-turned.jpg' and len(s['pictureFacts']['focusAreas']) == 1" 20
check "F stays on for the next picture" $?
sleep 0.3
/usr/bin/python3 -c "
import json,sys; s=json.load(open('$work/state.json')); a=s['pictureFacts']['focusAreas'][0]
px,py,pw,ph=s['pictureRect']
ok = ph > pw and abs(a[0]-(px+pw*550/800))<=2 and abs(a[1]-(py+ph*800/1200))<=2 and abs(a[2]-pw*100/800)<=2 and abs(a[3]-ph*200/1200)<=2
sys.exit(0 if ok else 1)"
check "upright, the area is turned with the picture ($(area 0) $(area 1) $(area 2) $(area 3))" $?
edge_is_blue "$(area 0)" "$(( $(area 1) + $(area 3) / 2 ))"; check "and drawn there" $?

# No record: no frame, a note.
xdotool key --window "$id" Right
wait_state "s['shown'] == '$pics/c-none.jpg'" 20
wait_state "s['pictureFacts']['focusAreas'] == [] and s['pictureFacts']['focusNote'] != ''" 10
check "a picture without a record says so ($(state "s['pictureFacts']['focusNote']"))" $?

# Compare: the first two side by side, each with its area.
xdotool key --window "$id" Home
wait_state "s['shown'] == '$pics/a-stored.jpg'" 20
shift_click_thumbnail "$pics/b-turned.jpg"
wait_state "s['selectedCount'] == 2" 10
xdotool key --window "$id" c
wait_state "s['comparing'] and s['compareReady'] and all(len(a) == 1 for a in s['pictureFacts']['compareFocusAreas'])" 20
check "compare: an area on each picture ($(state "s['pictureFacts']['compareFocusAreas']"))" $?
sleep 0.3
ok=0
for side in 0 1; do
  cx=$(state "s['pictureFacts']['compareFocusAreas'][$side][0][0]")
  cy=$(state "s['pictureFacts']['compareFocusAreas'][$side][0][1] + s['pictureFacts']['compareFocusAreas'][$side][0][3] // 2")
  edge_is_blue "$cx" "$cy" || ok=1
done
check "and drawn over both" $ok
xdotool key --window "$id" c
wait_state "not s['comparing']" 10

# I: the line over the picture's foot.
xdotool key --window "$id" i
expected='Canon EOS R5   RF24-105mm F4 L IS USM   50 mm   f/5.6   1/250 s   ISO 400   +0.7 EV   2026-05-01 14:03'
wait_state "s['pictureFacts']['factsLine'] == '$expected'" 10
check "I shows the shooting facts ($(state "s['pictureFacts']['factsLine']"))" $?

# Kept: the next start has F and I on.
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
start_tarvelo "$pics/a-stored.jpg"
wait_state "s['pictureFacts']['focusShown'] and s['pictureFacts']['factsShown'] and len(s['pictureFacts']['focusAreas']) == 1" 60
check "F and I are kept for the next start" $?

# The corpus's Canon and Nikon files without an EXIF LensModel: the lens and the ISO speed from
# their maker's notes, on the screen.
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
  mkdir -p "$work/cameras"
  for f in Canon_PowerShot_S40.jpg Canon_DIGITAL_IXUS_400.jpg cameras/Nikon_D1X.jpg cameras/Canon_PowerShot_G2_\(1\).jpg; do
    [ -f "$corpus/$f" ] && cp "$corpus/$f" "$work/cameras/"
  done
  xdotool key --window "$id" ctrl+q 2>/dev/null
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  start_tarvelo "$work/cameras/Canon_PowerShot_S40.jpg"
  wait_state "s['searching'] == 0 and len(s['thumbnails']) >= 4" 60
  for f in "$work"/cameras/*.jpg; do
    click_thumbnail "$f"
    wait_state "s['shown'] == '''$f'''" 20
    sleep 0.3
    line=$(state "s['pictureFacts']['factsLine']")
    lens=$(exiftool -q -s3 -Composite:LensID -Nikon:Lens -Canon:MinFocalLength "$f" | head -n 1)
    # The lens ("7-21mm", "17-35mm f/2.8") before the focal length, the ISO speed after.
    echo "$line" | grep -Eq '   [0-9]+(-[0-9]+)?mm( f/[0-9.]+(-[0-9.]+)?)?   .*ISO [0-9]+'
    check "$(basename "$f"): lens and ISO in the line ($line; exiftool's lens: $lens)" $?
  done
  # The panel of every tag lists the maker's note's, and finds one by name.
  click_thumbnail "$work/cameras/Nikon_D1X.jpg"
  wait_state "s['shown'].endswith('Nikon_D1X.jpg')" 20
  xdotool mousemove $(state "' '.join(map(str, s['pictureFacts']['allTagsTab']))") click 1
  wait_state "s['pictureFacts']['allTagsShown'] and 'Nikon:Lens' in s['pictureFacts']['allTags'] and 'IFD0:Model' in s['pictureFacts']['allTags']" 20
  check "the tags panel lists the maker's note's tags beside the EXIF ones" $?
  xdotool mousemove $(state "' '.join(map(str, s['pictureFacts']['allTagsSearch']))") click 1
  sleep 0.3
  xdotool type --delay 50 lens
  wait_state "'Nikon:LensIDNumber' in s['pictureFacts']['allTags'] and all('lens' in t.lower() for t in s['pictureFacts']['allTags'])" 10
  check "a search keeps the tags whose name holds it ($(state "s['pictureFacts']['allTags']"))" $?
  # The line's pixels: its dark band over the picture's foot, where the picture is light.
  click_thumbnail "$work/cameras/Canon_PowerShot_S40.jpg"
  wait_state "s['shown'].endswith('Canon_PowerShot_S40.jpg')" 20
  sleep 0.5
  band_y=$(state "s['pictureRect'][1] + s['pictureRect'][3] - 4")
  band_x=$(state "s['pictureRect'][0] + s['pictureRect'][2] - 6")
  lit=$(pixel "$band_x" "$band_y")
  xdotool key --window "$id" i
  wait_state "s['pictureFacts']['factsLine'] == ''" 10
  sleep 0.5
  unlit=$(pixel "$band_x" "$band_y")
  /usr/bin/python3 -c "import sys; a=sum(map(int,'$lit'.split(','))); b=sum(map(int,'$unlit'.split(','))); sys.exit(0 if a < b - 60 else 1)"
  check "the line darkens the picture's foot ($lit with it, $unlit without)" $?
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
