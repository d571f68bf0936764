#!/usr/bin/env bash
# Key press to pixels in real windows under Xvfb, as a person sees it: six 24-megapixel JPEGs
# (6000 x 4000, camera-like noise), the next picture with keys a second apart and 0.1 s apart
# (the next key then comes 0.1 s after the last or when its picture has shown, if later), and a
# start with a file to its first picture, for Tarvelo beside qimgv, geeqie, feh and nsxiv (installed
# here when missing). XTest presses the key; one pixel in the picture pane is polled every 0.5 ms;
# for a start, rows of the whole screen every millisecond.
# With RATE=1 every picture is rated (Ctrl+3, half a gap after it showed) while browsing, for
# Tarvelo alone: rating must cost the next picture nothing.
# With SELECTION=N (Tarvelo alone) the folder holds N pictures, the six and small ones after
# them, and all N are selected (Ctrl+A) before the keys: a selection must cost the next picture
# nothing.
# With PICTURES=raw the six are DNG files of 24 megapixels whose previews are those JPEGs (made by
# tests/support/make-raw-fixture.py), for Tarvelo beside geeqie (the viewers that show a RAW by
# its embedded preview).
# With OVERLAYS=on or OVERLAYS=off (Tarvelo alone) the six carry a camera's EXIF facts and a
# subject area away from the polled pixel, and Tarvelo starts with the focus areas (F) and the
# line of shooting facts (I) on, or off: drawing them must cost the next picture nothing.
# With EXPOSURE=on or EXPOSURE=off (Tarvelo alone) it starts with the histogram (H) and the
# clipped parts (J) on, or off.
# With CAPTIONS=on or CAPTIONS=off (Tarvelo alone) the six carry a title, a caption and keywords
# (XMP and IPTC), and with on the caption panel is opened (Ctrl+K), moved off the picture pane and
# the keyboard given back to the window before the keys: the panel reading each next picture's
# captions must cost the next picture nothing.
# Writes key=value lines (medians in milliseconds; Tarvelo's peak memory in MiB) to OUT.
#   bench/next-picture.sh TARVELO OUT      (VIEWERS="tarvelo feh" measures those alone)
set -uo pipefail
tarvelo=$(realpath "$1")
out=$2
cd "$(dirname "$0")/.."
missing=()
for p in libxtst-dev qimgv geeqie feh nsxiv xvfb xdotool imagemagick libimage-exiftool-perl; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
work=$(mktemp -d)
cc -O2 bench/KeyToPixels.c -o "$work/key-to-pixels" -lX11 -lXtst || exit 1
k2p=$work/key-to-pixels
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/tarvelo" && chmod 700 "$XDG_RUNTIME_DIR"
display=:$((90 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
trap 'pkill -P $$ 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The pictures: distinct colours under camera-like noise, ~5 MB each.
colours=(200,40,40 40,170,60 50,70,210 220,200,40 180,60,190 40,190,200)
pics=$work/pics
mkdir -p "$pics"
for i in 0 1 2 3 4 5; do
  convert -size 1500x1000 xc:"rgb(${colours[$i]})" -attenuate 0.6 +noise Gaussian -resize 6000x4000 -quality 92 \
    "$pics/p$((i + 1)).jpg"
done
ext=jpg
if [ -n "${OVERLAYS:-}" ]; then
  exiftool -q -overwrite_original -IFD0:Make=Canon -IFD0:Model='Canon EOS R5' -ExifIFD:LensModel='RF24-105mm F4 L IS USM' \
    -ExifIFD:FocalLength=50 -ExifIFD:FNumber=5.6 -ExifIFD:ExposureTime=0.004 -ExifIFD:ISO=400 \
    -ExifIFD:DateTimeOriginal='2026:05:01 14:03:22' -ExifIFD:SubjectArea='1000 1000 400 300' "$pics"/p*.jpg
  [ "$OVERLAYS" = on ] && printf '[view]\nshowFocus=true\nshowFacts=true\n' >"$XDG_CONFIG_HOME/tarvelo/tarvelo.conf"
  VIEWERS=${VIEWERS:-tarvelo}
fi
if [ -n "${EXPOSURE:-}" ]; then
  [ "$EXPOSURE" = on ] && printf '[view]\nshowHistogram=true\nshowClipping=true\n' >"$XDG_CONFIG_HOME/tarvelo/tarvelo.conf"
  VIEWERS=${VIEWERS:-tarvelo}
fi
if [ -n "${CAPTIONS:-}" ]; then
  exiftool -q -overwrite_original -XMP-dc:Title='Gion Festival' -IPTC:ObjectName='Gion Festival' \
    '-XMP-dc:Description=Floats on Shijo street at dusk' '-IPTC:Caption-Abstract=Floats on Shijo street at dusk' \
    -XMP-dc:Subject=Kyoto -XMP-dc:Subject=festival -IPTC:Keywords=Kyoto -IPTC:Keywords=festival "$pics"/p*.jpg
  VIEWERS=${VIEWERS:-tarvelo}
fi
if [ "${PICTURES:-jpeg}" = raw ]; then
  for i in 1 2 3 4 5 6; do
    python3 tests/support/make-raw-fixture.py "$pics/p$i.dng" --raw 6000x4000 --preview-file "$pics/p$i.jpg" || exit 1
    rm "$pics/p$i.jpg"
  done
  ext=dng
  VIEWERS=${VIEWERS:-tarvelo geeqie}
fi
if [ "${SELECTION:-0}" -gt 6 ]; then
  convert -size 160x120 xc:gray -quality 85 "$work/small.jpg"
  for i in $(seq -w 1 $((SELECTION - 6))); do cp "$work/small.jpg" "$pics/q$i.jpg"; done
  VIEWERS=${VIEWERS:-tarvelo}
fi
cat "$pics"/* >/dev/null

median() { sort -n | awk '$1 >= 0 {v[n++] = $1} END {if (n == 0) print "n/a"; else if (n % 2) print v[(n-1)/2]; else print (v[n/2-1] + v[n/2]) / 2}'; }
misses() { awk '$1 < 0 {n++} END {print n + 0}'; }

# Starts a viewer on the first picture, places its window at 0,0 in 1000 x 700 and gives it the
# keyboard; sets `app`, `x` and `y` (a point of its picture pane).
launch() {  # name
  case $1 in
    tarvelo) TARVELO_STATE_FILE=$work/state.json "$tarvelo" "$pics/p1.$ext" >/dev/null 2>&1 & ;;
    qimgv) qimgv "$pics/p1.$ext" >/dev/null 2>&1 & ;;
    geeqie) geeqie "$pics/p1.$ext" >/dev/null 2>&1 & ;;
    feh) feh -g 1000x700+0+0 "$pics" >/dev/null 2>&1 & ;;
    nsxiv) nsxiv -g 1000x700+0+0 "$pics"/*.$ext >/dev/null 2>&1 & ;;
  esac
  app=$!
  local id=""
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -n 1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || return 1
  sleep 1
  xdotool windowmove "$id" 0 0 windowsize "$id" 1000 700 2>/dev/null
  xdotool windowfocus "$id" 2>/dev/null
  sleep 1.5
  x=500 y=380
  if [ "$1" = tarvelo ]; then
    for _ in $(seq 50); do [ -s "$work/state.json" ] && break; sleep 0.1; done
    x=$(/usr/bin/python3 -c "import json; print(json.load(open('$work/state.json'))['pictureX'])")
    y=$(/usr/bin/python3 -c "import json; print(json.load(open('$work/state.json'))['pictureY'])")
  fi
  local first
  first=$("$k2p" wait "$x" "$y" "${colours[0]}")
  echo "$1: first picture at $x,$y after ${first} ms of waiting" >&2
}
quit() { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; sleep 0.5; }
next_key() { case $1 in geeqie) echo space ;; nsxiv) echo n ;; *) echo Right ;; esac; }

: >"$out"
for viewer in ${VIEWERS:-tarvelo qimgv geeqie feh nsxiv}; do
  key=$(next_key "$viewer")
  for gap in 1000 100; do
    if ! launch "$viewer"; then echo "next$gap.$viewer=n/a" >>"$out"; continue; fi
    if [ "$viewer" = tarvelo ] && [ "$gap" = 1000 ]; then
      first=$(awk '/VmHWM/ {print int($2 / 1024)}' /proc/$app/status)
    fi
    if [ "$viewer" = tarvelo ] && [ "${SELECTION:-0}" -gt 6 ]; then
      sleep 2  # the folder listed
      xdotool key ctrl+a
      sleep 1
      sel=$(/usr/bin/python3 -c "import json; print(json.load(open('$work/state.json'))['selectedCount'])")
      echo "tarvelo: $sel selected" >&2
    fi
    if [ "$viewer" = tarvelo ] && [ "${CAPTIONS:-}" = on ]; then
      main=$(xdotool getwindowfocus)
      xdotool key ctrl+k
      panel=""
      for _ in $(seq 50); do
        panel=$(xdotool search --onlyvisible --name 'キャプションとキーワード|Captions and keywords' 2>/dev/null | head -n 1)
        [ -n "$panel" ] && break
        sleep 0.1
      done
      [ -n "$panel" ] && xdotool windowmove "$panel" 1010 0
      sleep 0.5
      xdotool windowfocus "$main"
      sleep 0.5
      echo "tarvelo: caption panel ${panel:-missing}, $(/usr/bin/python3 -c "import json; s=json.load(open('$work/state.json'))['captionPanel']; print(s.get('shown'), s['CaptionTitle']['text'])")" >&2
    fi
    if [ "${RATE:-0}" = 1 ]; then
      times=$(RATE_KEYSYM=3 "$k2p" press "$x" "$y" "$key" "$gap" "${colours[@]:1}")
    else
      times=$("$k2p" press "$x" "$y" "$key" "$gap" "${colours[@]:1}")
    fi
    echo "next$gap.$viewer=$(echo "$times" | median)" >>"$out"
    echo "next$gap.$viewer.misses=$(echo "$times" | misses)" >>"$out"
    echo "next$gap.$viewer.all=$(echo $times)" >>"$out"
    if [ "$viewer" = tarvelo ] && [ "$gap" = 1000 ]; then
      echo "peak.tarvelo.first=$first" >>"$out"
      echo "peak.tarvelo.browsing=$(awk '/VmHWM/ {print int($2 / 1024)}' /proc/$app/status)" >>"$out"
    fi
    quit
  done
  # Start with a file to its first picture: the time until the picture shows anywhere on the
  # screen (a row of it), as each viewer places its window itself.
  starts=""
  for _ in 1 2 3 4 5; do
    case $viewer in
      tarvelo) t=$(TARVELO_STATE_FILE=$work/state.json "$k2p" start-anywhere "${colours[0]}" "$tarvelo" "$pics/p1.$ext") ;;
      feh) t=$("$k2p" start-anywhere "${colours[0]}" feh -g 1000x700+0+0 "$pics") ;;
      nsxiv) t=$("$k2p" start-anywhere "${colours[0]}" nsxiv -g 1000x700+0+0 "$pics/p1.$ext") ;;
      *) t=$("$k2p" start-anywhere "${colours[0]}" "$viewer" "$pics/p1.$ext") ;;
    esac
    starts="$starts $t"
    pkill -x "$(basename "$([ "$viewer" = tarvelo ] && echo "$tarvelo" || echo "$viewer")")" 2>/dev/null
    sleep 0.5
  done
  echo "start.$viewer=$(echo $starts | tr ' ' '\n' | median)" >>"$out"
  echo "start.$viewer.all=$(echo $starts)" >>"$out"
  # RAW files with the histogram and the clipped parts on: how long each file's figures from its
  # sensor values took after it showed (the window's own measure), the files a few seconds apart.
  if [ "$viewer" = tarvelo ] && [ "${EXPOSURE:-}" = on ] && [ "$ext" = dng ] && launch tarvelo; then
    raws=""
    for i in 2 3 4 5 6; do
      xdotool key Right
      sleep 3
      raws="$raws $(/usr/bin/python3 -c "import json; print(json.load(open('$work/state.json'))['pictureFacts']['rawFiguresMs'])")"
    done
    quit
    echo "rawfigures.tarvelo=$(echo $raws | tr ' ' '\n' | median)" >>"$out"
    echo "rawfigures.tarvelo.all=$(echo $raws)" >>"$out"
  fi
done
cat "$out"
