#!/usr/bin/env bash
# Another program writing the same picture while the window rates it: exiftool adds 100 keywords
# (each a new file renamed over the picture) while Ctrl+1 ... Ctrl+5 rate it 100 times in the real
# window under Xvfb. Nothing either wrote may be undone by the window: all 100 keywords are there
# at the end, and the rating the window shows is the file's.
#   run-concurrent-writers-e2e.sh TARVELO
set -u
tarvelo=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert exiftool /usr/bin/python3
start_xvfb_session 1280x800
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$work/pics"
pics=$work/pics
convert -size 640x480 plasma:fractal -quality 90 "$pics/a.jpg"
check "the picture is made" $?

start_tarvelo "$pics/a.jpg"
wait_state "s['shown'] == '$pics/a.jpg' and s['searching'] == 0" 60
shown=$?
check "a.jpg shown" $shown
# Without the window there is nothing to race: say so rather than run the writer for minutes.
[ $shown -eq 0 ] || { echo "$passed passed, $failed failed"; exit 1; }

(
  for i in $(seq 100); do exiftool -q -overwrite_original -P "-Keywords+=kw$i" "$pics/a.jpg" || echo "exiftool failed at $i"; done
) >"$work/exiftool.log" 2>&1 &
writer=$!
pids+=($writer)
for i in $(seq 100); do
  xdotool key --window "$id" "ctrl+$(( (i * 7) % 5 + 1 ))"
  sleep 0.12
done
wait "$writer"
check "exiftool's writes all ran ($(cat "$work/exiftool.log"))" "$([ ! -s "$work/exiftool.log" ]; echo $?)"

keywords=$(exiftool -s3 -sep , -Keywords "$pics/a.jpg" | tr , '\n' | sort -u | wc -l)
[ "$keywords" = 100 ]; check "all 100 keywords are in the file ($keywords)" $?
# The file's rating, and the stars the window's title shows once the watch has read the file.
stars() { exiftool -s3 -XMP:Rating "$pics/a.jpg"; }
for _ in $(seq 100); do
  [ "$(state "s['title'].count('★')")" = "$(stars)" ] && [ "$(state "s['status']")" != "" ] && break
  sleep 0.1
done
[ "$(state "s['title'].count('★')")" = "$(stars)" ]
check "the rating the window shows ($(state "s['title']")) is the file's ($(stars))" $?
grep -q "kept writing the file" "$work/tarvelo.log" && echo "note: a rating gave way to exiftool's writes"

xdotool key --window "$id" ctrl+q 2>/dev/null
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
