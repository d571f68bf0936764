#!/usr/bin/env bash
# RAW files cut short, as a card read that stopped halfway leaves them, in the real program under
# Xvfb: a DNG whose large preview (red) is cut shows its small one (blue), in the window, in the
# list's thumbnail and through the desktop thumbnailer; a whole one shows its large preview; one
# with nothing whole left is listed with the "読めません" mark, not left out.
#   run-raw-previews-e2e.sh TARVELO MAKE_RAW_FIXTURE
set -u
tarvelo=$1
fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert import /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME" "$work/pics"
pics=$work/pics
for name in a-whole b-cut c-nothing; do
  cut=()
  [ "$name" = b-cut ] && cut=(--cut large)
  [ "$name" = c-nothing ] && cut=(--cut small)
  /usr/bin/python3 "$fixture" "$pics/$name.dng" --raw 1200x800 --preview 1200x800 --preview-colour red \
    --small-preview 480x320 --small-colour blue --camera-layout "${cut[@]}"
done

bluish() { /usr/bin/python3 -c "import sys; r,g,b=map(int,'$1'.split(',')); sys.exit(0 if b > 180 and r < 60 else 1)"; }
reddish() { /usr/bin/python3 -c "import sys; r,g,b=map(int,'$1'.split(',')); sys.exit(0 if r > 180 and b < 60 else 1)"; }
thumb() { state "[t for t in s['thumbnails'] if t['path'] == '$pics/$1.dng'][0]['$2']"; }

# The thumbnailer, as a file manager calls it: the cut file's small preview, blue.
"$tarvelo" --thumbnailer 128 "$pics/b-cut.dng" "$work/thumb.png" >/dev/null 2>&1
made=$(convert "$work/thumb.png" -gravity center -crop 1x1+0+0 -depth 8 txt:- 2>/dev/null | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p')
bluish "${made:-0,0,0}"; check "the thumbnailer gives the cut file's small preview ($made)" $?

start_tarvelo "$pics/b-cut.dng"
wait_state "s['shown'] == '$pics/b-cut.dng' and s['searching'] == 0 and len(s['thumbnails']) == 3" 60
check "the three are listed, the one with nothing whole among them ($(state "len(s['thumbnails'])"))" $?
sleep 0.5
bluish "$(pixel "$(state "s['pictureX']")" "$(state "s['pictureY']")")"
check "the cut file shows its small preview ($(pixel "$(state "s['pictureX']")" "$(state "s['pictureY']")"))" $?
bluish "$(pixel "$(thumb b-cut screenX)" "$(thumb b-cut screenY)")"
check "and so does its thumbnail ($(pixel "$(thumb b-cut screenX)" "$(thumb b-cut screenY)"))" $?
reddish "$(pixel "$(thumb a-whole screenX)" "$(thumb a-whole screenY)")"
check "the whole file's thumbnail is its large preview ($(pixel "$(thumb a-whole screenX)" "$(thumb a-whole screenY)"))" $?
[ "$(state "s['unreadableCount']")" = 1 ]; check "the file with nothing whole is counted unreadable" $?
case "$(state "s['listLine']")" in *"1 枚は読めません"*) true ;; *) false ;; esac
check "the list's line says so ($(state "s['listLine']"))" $?
click_thumbnail "$pics/c-nothing.dng"
wait_state "s['shown'] == '$pics/c-nothing.dng'" 20
case "$(state "s['title']")" in *"読めません"*) true ;; *) false ;; esac
check "shown, the caption marks it ($(state "s['title']"))" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
