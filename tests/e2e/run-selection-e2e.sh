#!/usr/bin/env bash
# A selection in the real program under Xvfb: Shift+click selects a range of ten, Ctrl+3 rates all
# ten (exiftool reads 3 in each, nothing in the others), Ctrl+Z takes all ten back; Del trashes a
# selection of five and Ctrl+Z brings the five back; a selection dragged onto a GTK 3 window
# arrives as its files; C with three selected shows the three; then a folder of 500 selected with
# Ctrl+A and rated, the window moving to the next picture while the files are written, every file
# rated and whole, nothing left beside, and one Ctrl+Z puts all 500 back while the window moves on.
#   run-selection-e2e.sh TARVELO
set -u
tarvelo=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert exiftool identify /usr/bin/python3
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null || { echo "skipped: python3-gi missing"; exit 77; }
start_xvfb_session 1280x1024
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$work/pics" "$work/many"
pics=$work/pics
convert -size 160x120 plasma:fractal -quality 85 "$work/one.jpg"
for i in $(seq -w 1 14); do cp "$work/one.jpg" "$pics/s$i.jpg"; done
check "the pictures are made" $?

# Clicks the listed thumbnail of PATH with xdotool's MODIFIERS held (empty: none).
click_with() {  # path, modifiers
  local n x y
  n=$(state "[t['path'] for t in s['thumbnails']].index('$1')")
  # Scrolled into view first, as a person would with the wheel (a busy machine can lay the
  # columns out with less room for the list).
  for _ in $(seq 20); do
    [ "$(state "s['thumbnails'][$n]['inView']")" = True ] && break
    # The wheel over the list, up when the thumbnail is above its view, down when below.
    local wheel=5
    [ "$(state "s['thumbnails'][$n]['screenY'] < s['listView'][1]")" = True ] && wheel=4
    xdotool mousemove "$(state "s['listView'][0] + s['listView'][2] // 2")" \
      "$(state "s['listView'][1] + s['listView'][3] // 2")" click "$wheel"
    sleep 0.3
  done
  x=$(state "s['thumbnails'][$n]['screenX']"); y=$(state "s['thumbnails'][$n]['screenY']")
  xdotool mousemove "$x" "$y"
  [ -n "$2" ] && xdotool keydown "$2"
  xdotool click 1
  [ -n "$2" ] && xdotool keyup "$2"
  sleep 0.2
}
# exiftool's rating of each named picture of the folder, "-" for none, on one line.
ratings() { (cd "$pics" && exiftool -T -f -XMP-xmp:Rating "$@" | tr '\n' ' '); }
dashes() { printf -- '- %.0s' "$@"; }

# Tall enough for five rows of thumbnails: the ten are in view.
tall() {
  xdotool windowsize "$id" 1200 1000
  wait_state "s['window'] == [0, 0, 1200, 1000]" 20
}
start_tarvelo "$pics"
tall
wait_state "len(s['thumbnails']) == 14 and s['searching'] == 0" 60; check "listed" $?
click_with "$pics/s01.jpg" ""
wait_state "s['shown'] == '$pics/s01.jpg'" 10
click_with "$pics/s10.jpg" shift
wait_state "s['selectedCount'] == 10" 20
ranged=$?
[ $ranged -eq 0 ] || echo "the window has: $(state "s['selectedCount'], s['shown'], s['title']")"
check "Shift+click selects a range of ten" $ranged
xdotool key --window "$id" ctrl+3
wait_state "not s['marksPending'] and 'Ctrl+Z' in s['status']" 20
all=(s01.jpg s02.jpg s03.jpg s04.jpg s05.jpg s06.jpg s07.jpg s08.jpg s09.jpg s10.jpg s11.jpg s12.jpg s13.jpg s14.jpg)
expected="3 3 3 3 3 3 3 3 3 3 - - - - "
[ "$(ratings "${all[@]}")" = "$expected" ]; check "Ctrl+3 rates the ten, exiftool reads 3 in each ($(ratings "${all[@]}"))" $?
xdotool key --window "$id" ctrl+z
for _ in $(seq 50); do [ "$(ratings "${all[@]}")" = "$(dashes "${all[@]}")" ] && break; sleep 0.1; done
[ "$(ratings "${all[@]}")" = "$(dashes "${all[@]}")" ]; check "Ctrl+Z takes all ten back" $?

click_with "$pics/s03.jpg" ""
wait_state "s['shown'] == '$pics/s03.jpg'" 10
click_with "$pics/s07.jpg" shift
wait_state "s['selectedCount'] == 5" 20; check "a selection of five" $?
xdotool key --window "$id" Delete
wait_state "len(s['thumbnails']) == 9" 10; check "Del: the five leave the list" $?
[ "$(ls "$XDG_DATA_HOME/Trash/files" | wc -l)" = 5 ] && [ ! -e "$pics/s05.jpg" ]; check "Del: the five are in the trash" $?
wait_state "s['shown'] == '$pics/s08.jpg'" 10; check "Del: the picture after them shows" $?
xdotool key --window "$id" ctrl+z
wait_state "len(s['thumbnails']) == 14" 10; check "Ctrl+Z: the five are back in the list" $?
[ "$(ls "$pics" | wc -l)" = 14 ] && [ -z "$(ls "$XDG_DATA_HOME/Trash/files")" ]; check "Ctrl+Z: the five are back in their folder" $?

# Three selected, dragged from one of them onto a GTK window.
click_with "$pics/s02.jpg" ""
wait_state "s['shown'] == '$pics/s02.jpg'" 10
click_with "$pics/s04.jpg" shift
wait_state "s['selectedCount'] == 3" 20
/usr/bin/python3 "$here/gtk_peer.py" --title "GTK Target" >"$work/gtk" 2>&1 &
pids+=($!)
gid=$(timeout 15 xdotool search --sync --name '^GTK Target$' | head -n 1)
xdotool windowmove "$gid" 900 300; sleep 0.5
n=$(state "[t['path'] for t in s['thumbnails']].index('$pics/s03.jpg')")
x=$(state "s['thumbnails'][$n]['screenX']"); y=$(state "s['thumbnails'][$n]['screenY']")
drag "$x" "$y" 950 400
for _ in $(seq 50); do grep -q received "$work/gtk" && break; sleep 0.1; done
uris=$(/usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(" ".join(GLib.filename_to_uri(f, None) for f in sys.argv[1:]))' "$pics/s02.jpg" "$pics/s03.jpg" "$pics/s04.jpg")
grep -qxF "received copy $uris" "$work/gtk"; check "a selection dragged onto GTK arrives as its three files" $?
kill "${pids[-1]}" 2>/dev/null

# Three selected and C: three pictures side by side, each its own colour on the screen.
colours=$work/colours
mkdir -p "$colours"
convert -size 300x200 xc:'rgb(220,30,30)' "$colours/c1.png" && convert -size 300x200 xc:'rgb(30,160,40)' "$colours/c2.png" &&
  convert -size 300x200 xc:'rgb(30,40,220)' "$colours/c3.png"
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
start_tarvelo "$colours/c1.png"
tall
wait_state "len(s['thumbnails']) == 3 and s['searching'] == 0 and s['shown'] == '$colours/c1.png'" 60
click_with "$colours/c3.png" shift
wait_state "s['selectedCount'] == 3" 20
xdotool key --window "$id" c
wait_state "s['comparing'] and s['compareReady'] and len(s['compareSides']) == 3" 20; check "C with three selected compares three" $?
sleep 0.5
seen=""
for n in 0 1 2; do seen="$seen $(pixel "$(state "s['compareSides'][$n][0]")" "$(state "s['compareSides'][$n][1]")")"; done
# The shown one (c3, Shift+clicked) first, then the others in list order.
near "$(echo $seen | cut -d' ' -f1)" 30,40,220 30 && near "$(echo $seen | cut -d' ' -f2)" 220,30,30 30 &&
  near "$(echo $seen | cut -d' ' -f3)" 30,160,40 30
check "the three pictures on the screen, the shown one first ($seen)" $?

# A folder of 500: Ctrl+A, Ctrl+3, and Right at once: the window moves on while they are written.
many=$work/many
for i in $(seq -w 1 500); do cp "$work/one.jpg" "$many/m$i.jpg"; done
xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
start_tarvelo "$many/m001.jpg"
tall
wait_state "len(s['thumbnails']) == 100 and s['thumbnailCount'] == 500 and s['searching'] == 0 and s['shown'] == '$many/m001.jpg'" 120
check "500 listed" $?
xdotool key --window "$id" ctrl+a
wait_state "s['selectedCount'] == 500" 20; check "Ctrl+A selects the 500" $?
xdotool key --window "$id" ctrl+3 Right
# One state of the window with the next picture on show and the ratings still being written.
wait_state "s['shown'] == '$many/m002.jpg' and s['marksPending']" 20
check "the window shows the next picture while the 500 are written" $?
wait_state "not s['marksPending']" 120; check "the 500 are written" $?
rated=$(cd "$many" && exiftool -q -T -f -XMP-xmp:Rating m*.jpg | grep -c '^3$')
[ "$rated" = 500 ]; check "every one of the 500 rated 3 ($rated)" $?
whole=$(cd "$many" && identify -format '%w\n' m*.jpg 2>/dev/null | grep -c '^160$')
[ "$whole" = 500 ]; check "every one whole ($whole)" $?
[ "$(ls -A "$many" | wc -l)" = 500 ]; check "nothing left beside them" $?
# One Ctrl+Z takes the 500 back, on the worker too: the window moves on meanwhile.
xdotool key --window "$id" ctrl+z Right
wait_state "s['shown'] == '$many/m003.jpg' and s['marksPending']" 20
check "the window shows the next picture while the 500 are put back" $?
wait_state "not s['marksPending']" 120
unrated=$(cd "$many" && exiftool -q -T -f -XMP-xmp:Rating m*.jpg | grep -c '^-$')
[ "$unrated" = 500 ]; check "one Ctrl+Z, all 500 unrated ($unrated)" $?

xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! grep -q "ERROR: AddressSanitizer\|runtime error" "$work/tarvelo.log"; check "no sanitizer report" $?
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
