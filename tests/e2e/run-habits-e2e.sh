#!/usr/bin/env bash
# The viewer's habits in the real program under Xvfb, driven by xdotool: started with a file it
# shows that file; Right three times shows the fourth picture; S runs a slideshow; a file added to the folder gets its
# thumbnail; F11 fills the screen with the picture on black and Esc leaves; quit and start again
# gives the same geometry and folder, and so does a program ended by SIGTERM (a logout) or SIGKILL
# (a crash) once the folder was listed; started with a picture far down a folder, the list shows
# its thumbnail framed; a first start on a fresh account lists its Pictures folder at two thirds of
# the screen. Pictures are solid colours, so a pixel says which is shown.
#   run-habits-e2e.sh TARVELO
set -u
tarvelo=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert import exiftool /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME/Desktop" "$work/pics" "$XDG_CONFIG_HOME/tarvelo"
printf '[view]\nslideshowSeconds=0.5\n' >"$XDG_CONFIG_HOME/tarvelo/tarvelo.conf"
pics=$work/pics

# Whether the pixel at X Y is near the colour R,G,B (JPEG-free PNGs, but scaled edges blend).
pixel_is() { near "$(pixel "$1" "$2")" "$3" 24; }
picture_is() { pixel_is "$(state "s['pictureX']")" "$(state "s['pictureY']")" "$1"; }
start() {
  TARVELO_STATE_FILE=$work/state.json "$tarvelo" "$@" >>"$work/tarvelo.log" 2>&1 &
  app=$!
  pids+=($app)
  rm -f "$work/state.json"
  id=$(timeout 60 xdotool search --sync --all --pid "$app" --name '^Tarvelo( |$)' | head -n 1)
  focus_window "$id"
}

convert -size 300x200 xc:'rgb(230,20,20)' "$pics/a1.png"
convert -size 300x200 xc:'rgb(20,200,20)' "$pics/a2.png"
convert -size 300x200 xc:'rgb(20,20,230)' "$pics/a3.png"
convert -size 300x200 xc:'rgb(240,220,10)' "$pics/a4.png"
convert -size 300x200 xc:'rgb(220,20,220)' "$pics/a5.png"

start "$pics/a1.png"
[ -n "$id" ]; check "the window opens" $?
# Tall enough for three rows of thumbnails below the tree.
xdotool windowsize "$id" 1000 780; xdotool windowmove "$id" 30 10; sleep 0.3
wait_state "s['shown'] == '$pics/a1.png' and len(s['thumbnails']) == 5 and s['searching'] == 0" 20
check "started with a file: its folder is listed and the file shown" $?
sleep 0.3
picture_is 230,20,20; check "the file's pixels are on the screen" $?

for _ in 1 2 3; do xdotool key --window "$id" Right 2>/dev/null; sleep 0.2; done
wait_state "s['shown'] == '$pics/a4.png'" 5; check "Right three times shows the fourth picture" $?
sleep 0.3
picture_is 240,220,10; check "the fourth picture's pixels are on the screen" $?

convert -size 300x200 xc:'rgb(20,210,210)' "$work/a6.png" && mv "$work/a6.png" "$pics/a6.png"
wait_state "[t['path'] for t in s['thumbnails']][-1] == '$pics/a6.png'" 10
check "a file added to the folder gets its thumbnail" $?
sleep 0.3
pixel_is "$(state "s['thumbnails'][5]['screenX']")" "$(state "s['thumbnails'][5]['screenY']")" 20,210,210
check "the new thumbnail's pixels are on the screen" $?
[ "$(state "s['shown']")" = "$pics/a4.png" ]; check "the shown picture stays shown" $?

xdotool key --window "$id" F11 2>/dev/null
wait_state "s['fullScreen']" 5; check "F11: full screen" $?
sleep 0.5
pixel_is 2 2 0,0,0 && picture_is 240,220,10; check "full screen: the picture alone on black" $?
xdotool key --window "$id" Right 2>/dev/null; sleep 0.3
wait_state "s['shown'] == '$pics/a5.png'" 5; check "full screen: the same keys" $?
xdotool key --window "$id" Escape 2>/dev/null
wait_state "not s['fullScreen']" 5; check "Esc leaves full screen" $?

# S: a slideshow (half a second a picture here) goes on by itself, and S stops it.
shown_now=$(state "s['shown']")
xdotool key --window "$id" s 2>/dev/null
wait_state "s['shown'] != '$shown_now'" 5 && wait_state "s['shown'] == '$pics/a1.png'" 10
check "S: the slideshow goes on by itself, from the last picture to the first" $?
xdotool key --window "$id" s 2>/dev/null
sleep 0.3
stopped=$(state "s['shown']"); sleep 1.5
[ "$(state "s['shown']")" = "$stopped" ]; check "S again stops it" $?

# Quit and start again: the same place, size and folder.
xdotool windowsize "$id" 900 560; xdotool windowmove "$id" 60 50; sleep 0.5
before=$(state "s['window']")
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$app" 2>/dev/null; check "closing ends the program" $?
start
wait_state "s['listedFolder'] == '$pics' and len(s['thumbnails']) == 6 and s['searching'] == 0" 20
check "started again: the same folder is listed" $?
[ "$(state "s['window']")" = "$before" ]; check "started again: the same geometry ($before)" $?

# Ended by a signal after another folder was listed: that folder is listed at the next start.
mkdir -p "$work/other" "$work/third"
convert -size 300x200 xc:'rgb(230,20,20)' "$work/other/o1.png"
convert -size 300x200 xc:'rgb(20,20,230)' "$work/third/t1.png"
for sig_folder in TERM:$work/other KILL:$work/third; do
  sig=${sig_folder%%:*}
  folder=${sig_folder#*:}
  xdotool key --window "$id" ctrl+q 2>/dev/null
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  start "$folder"
  wait_state "s['listedFolder'] == '$folder' and len(s['thumbnails']) == 1 and s['searching'] == 0" 20
  sleep 1
  kill -"$sig" "$app"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  start
  wait_state "s['listedFolder'] == '$folder' and len(s['thumbnails']) == 1 and s['searching'] == 0" 20
  check "ended by SIG$sig: the folder listed before is listed at the next start" $?
done

# Started with a picture far down a folder: the list goes to its thumbnail and frames it.
mkdir -p "$work/many"
for i in $(seq -w 1 30); do convert -size 60x40 xc:"rgb($((10#$i * 8)),90,120)" "$work/many/m$i.png"; done
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
start "$work/many/m28.png"
wait_state "s['shown'] == '$work/many/m28.png' and s['thumbnailCount'] == 30 and s['searching'] == 0" 20
wait_state "s['markInView'] and s['markAroundShown']" 5
check "started with the 28th of 30 pictures: its thumbnail is in view and marked" $?
sleep 0.3
pixel_is "$(state "s['markScreenX']")" "$(state "s['markScreenY']")" 74,127,181
check "the mark's frame is on the screen" $?

# Ordered by the date taken (set in the settings file between two runs): the older picture first,
# though its name comes last.
mkdir -p "$work/dated"
convert -size 300x200 xc:'rgb(20,20,230)' "$work/dated/a_new.jpg"
convert -size 300x200 xc:'rgb(230,20,20)' "$work/dated/z_old.jpg"
exiftool -q -overwrite_original -DateTimeOriginal='2024:05:01 10:00:00' "$work/dated/a_new.jpg"
exiftool -q -overwrite_original -DateTimeOriginal='2010:05:01 10:00:00' "$work/dated/z_old.jpg"
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
sed -i 's/^\[browse\]$/[browse]\nsort=dateTaken/' "$XDG_CONFIG_HOME/tarvelo/tarvelo.conf"
start "$work/dated"
wait_state "s['listedFolder'] == '$work/dated' and len(s['thumbnails']) == 2 and s['searching'] == 0" 20
[ "$(state "s['thumbnails'][0]['path']")" = "$work/dated/z_old.jpg" ]
check "ordered by the date taken: the older picture first" $?
sleep 0.3
pixel_is "$(state "s['thumbnails'][0]['screenX']")" "$(state "s['thumbnails'][0]['screenY']")" 230,20,20
check "the older picture's thumbnail is on the screen first" $?

xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done

# A first start on a fresh account whose Pictures folder holds pictures: they are listed, and the
# window covers about two thirds of the screen, centred.
export HOME=$work/fresh XDG_CONFIG_HOME=$work/fresh/.config
mkdir -p "$HOME/Pictures"
convert -size 320x240 xc:teal "$HOME/Pictures/first.png"
start
wait_state "s['listedFolder'] == '$HOME/Pictures' and len(s['thumbnails']) == 1 and s['searching'] == 0" 20
check "a first start lists the Pictures folder" $?
[ "$(state "abs(s['window'][2] - 1280 * 2 // 3) <= 4 and abs(s['window'][3] - 800 * 2 // 3) <= 40 and abs(s['window'][0] + s['window'][2] // 2 - 640) <= 20")" = True ]
check "a first start takes two thirds of the screen, centred ($(state "s['window']"))" $?
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! grep -q "ERROR: AddressSanitizer\|runtime error" "$work/tarvelo.log"; check "no sanitizer report" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
