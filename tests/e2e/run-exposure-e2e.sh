#!/usr/bin/env bash
# The histogram and the clipped parts in the real program under Xvfb: a grey picture with a white
# band (10 % of it) at the top and a black band (5 %) below it. J draws red over the white band
# and blue over the black one and nowhere else, and the caption gives the shares; H darkens its
# corner of the pane with the histogram, and a click moves it to the next corner; the mask
# follows a zoom (Z about the pointer on the white band), a turn of the file (the band then on the right) and compare; a DNG with
# sensor values at the white level gets its figures from them ("RAW" in the caption); both are
# kept for the next start.
#   run-exposure-e2e.sh TARVELO MAKE_RAW_FIXTURE
set -u
tarvelo=$1
fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert import /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$work/pics"
pics=$work/pics

convert -size 1200x800 xc:'rgb(128,128,128)' -fill white -draw 'rectangle 0,0 1199,79' \
  -fill black -draw 'rectangle 0,80 1199,119' -quality 100 -sampling-factor 1x1 "$pics/a-bands.jpg"
convert -size 1200x800 xc:'rgb(128,128,128)' -fill white -draw 'rectangle 0,0 1199,159' \
  -quality 100 -sampling-factor 1x1 "$pics/b-bands.jpg"
/usr/bin/python3 "$fixture" "$pics/c-clipped.dng" --raw 1200x800 --over 0.2 --under 0 --sensor 3000,6000,3000 \
  --preview 600x400 --preview-colour 'rgb(128,128,128)'

rect() { state "s['pictureRect'][$1]"; }
# A point of the picture: fractions of its width and height.
at() { echo "$(/usr/bin/python3 -c "import json; s=json.load(open('$work/state.json')); r=s['pictureRect']; print(int(r[0] + r[2] * $1), int(r[1] + r[3] * $2))")"; }
reddish() { /usr/bin/python3 -c "import sys; r,g,b=map(int,'$1'.split(',')); sys.exit(0 if r > 200 and g < 120 and b < 120 else 1)"; }
bluish() { /usr/bin/python3 -c "import sys; r,g,b=map(int,'$1'.split(',')); sys.exit(0 if b > 150 and r < 60 else 1)"; }

start_tarvelo "$pics/a-bands.jpg"
wait_state "s['shown'] == '$pics/a-bands.jpg' and s['searching'] == 0" 60
check "the picture shows" $?
sleep 0.3
white=$(pixel $(at 0.5 0.05)); black=$(pixel $(at 0.5 0.125)); grey=$(pixel $(at 0.5 0.6))
near "$white" 255,255,255 10 && near "$black" 0,0,0 10 && near "$grey" 128,128,128 10
check "before J the bands are as the picture has them ($white, $black, $grey)" $?

xdotool key --window "$id" j
wait_state "s['pictureFacts']['clippingShown'] and s['pictureFacts']['maskSize'][0] > 0" 10
sleep 0.5
reddish "$(pixel $(at 0.5 0.05))"; check "J: red over the white band ($(pixel $(at 0.5 0.05)))" $?
bluish "$(pixel $(at 0.5 0.125))"; check "blue over the black band ($(pixel $(at 0.5 0.125)))" $?
near "$(pixel $(at 0.5 0.6))" 128,128,128 10; check "the grey is untouched" $?
case "$(state "s['title']")" in *"10.0 %"*"5.0 %"*) true ;; *) false ;; esac
check "the caption gives the shares ($(state "s['title']"))" $?

# H: the histogram in the pane's lower right corner, then a click moves it to the lower left.
xdotool key --window "$id" h
wait_state "s['pictureFacts']['histogramShown']" 10; check "H shows the histogram" $?
sleep 0.3
hx=$(state "s['pictureFacts']['histogramRect'][0] + 5"); hy=$(state "s['pictureFacts']['histogramRect'][1] + 5")
/usr/bin/python3 -c "import sys; sys.exit(0 if sum(map(int,'$(pixel "$hx" "$hy")'.split(','))) < 3 * 100 else 1)"
check "its corner of the pane is dark ($(pixel "$hx" "$hy") at $hx,$hy)" $?
corner=$(state "s['pictureFacts']['histogramCorner']")
xdotool mousemove "$hx" "$hy" click 1
wait_state "s['pictureFacts']['histogramCorner'] == ($corner + 1) % 4" 10
check "a click moves it to the next corner ($corner -> $(state "s['pictureFacts']['histogramCorner']"))" $?

# Zoomed about the pointer on the white band's row 40: at 100 % the pixel under the pointer is
# still the band's, red; 60 rows lower the black band's, blue; 150 rows lower grey.
read -r zx zy <<<"$(at 0.5 0.05)"
xdotool mousemove "$zx" "$zy"
xdotool key --window "$id" z
wait_state "s['zoom'] == 100" 10
sleep 0.8
# (Xvfb's screen has one device pixel per logical pixel: 100 % is a picture pixel a screen pixel.)
z1=$(pixel "$zx" "$zy"); z2=$(pixel "$zx" $((zy + 60))); z3=$(pixel "$zx" $((zy + 150)))
reddish "$z1" && bluish "$z2" && near "$z3" 128,128,128 10
check "at 100 % the mask lies on the bands ($z1, $z2, $z3)" $?
xdotool key --window "$id" 0
wait_state "s['zoom'] == 0" 10

# Turned clockwise: the white band is on the right now, and so is the red.
xdotool key --window "$id" ctrl+r
wait_state "s['pictureRect'][3] > s['pictureRect'][2]" 20
sleep 1
reddish "$(pixel $(at 0.95 0.5))"; check "turned, the red is on the right ($(pixel $(at 0.95 0.5)))" $?
near "$(pixel $(at 0.05 0.5))" 128,128,128 10; check "and the left is grey ($(pixel $(at 0.05 0.5)))" $?

# Compare: a mask over each picture.
shift_click_thumbnail "$pics/b-bands.jpg"
wait_state "s['selectedCount'] == 2" 10
xdotool key --window "$id" c
wait_state "s['comparing'] and s['compareReady'] and all(m[0] > 0 for m in s['pictureFacts']['compareMasks'])" 20
check "compare: a mask over each picture" $?
sleep 0.5
# The second picture's white band (its top fifth) is red on the screen, its grey is not.
side=$(state "[i for i in range(2) if s['compareRects'][i][3] < s['compareRects'][i][2]][0]")
cx=$(state "s['compareRects'][$side][0] + s['compareRects'][$side][2] // 2")
top=$(state "s['compareRects'][$side][1] + s['compareRects'][$side][3] // 10")
low=$(state "s['compareRects'][$side][1] + s['compareRects'][$side][3] * 6 // 10")
reddish "$(pixel "$cx" "$top")" && near "$(pixel "$cx" "$low")" 128,128,128 10
check "in compare the band is red and the grey untouched ($(pixel "$cx" "$top"), $(pixel "$cx" "$low"))" $?
xdotool key --window "$id" c
wait_state "not s['comparing']" 10

# A DNG: the figures of its sensor values replace its preview's.
n=$(state "[t['path'] for t in s['thumbnails']].index('$pics/c-clipped.dng')")
xdotool mousemove "$(state "s['thumbnails'][$n]['screenX']")" "$(state "s['thumbnails'][$n]['screenY']")" click 1
wait_state "s['shown'] == '$pics/c-clipped.dng' and s['pictureFacts']['exposureSource'] == 'RAW'" 20
check "a DNG's figures from its sensor values ($(state "s['title']"))" $?
case "$(state "s['title']")" in *"20.0 %"*RAW*) true ;; *) false ;; esac
check "the caption says RAW and its share" $?
sleep 0.5
reddish "$(pixel $(at 0.5 0.1))"; check "its mask over the cells at the white level ($(pixel $(at 0.5 0.1)))" $?
near "$(pixel $(at 0.5 0.6))" 128,128,128 12; check "and not over the others ($(pixel $(at 0.5 0.6)))" $?

xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
start_tarvelo "$pics/b-bands.jpg"
wait_state "s['pictureFacts']['histogramShown'] and s['pictureFacts']['clippingShown']" 60
check "H and J are kept for the next start" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
