#!/usr/bin/env bash
# Captions in the real program under Xvfb: ten JPEGs and two DNGs selected with Ctrl+A, a title, a
# caption and three keywords typed into the caption panel (Ctrl+K) and written with Ctrl+Enter;
# exiftool reads them in the JPEGs' IPTC and XMP and in the DNGs' sidecars, the pixels and the
# EXIF blocks as they were, and one Ctrl+Z puts all twelve files back byte for byte. Then a
# keyword added to five selected pictures, found by the list's search, and undone; and a template
# with variables saved and applied to three, each filled from its own metadata.
#   run-captions-e2e.sh TARVELO MAKE_RAW_FIXTURE
set -u
tarvelo=$1
fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert exiftool identify import md5sum /usr/bin/python3
start_xvfb_session 1600x900
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME" "$XDG_DATA_HOME" "$work/pics"
pics=$work/pics

convert -size 640x480 plasma:fractal -quality 90 "$work/one.jpg"
for i in $(seq -w 1 10); do
  cp "$work/one.jpg" "$pics/a$i.jpg"
  exiftool -q -overwrite_original -Make=Canon "-Model=Canon EOS R$i" "-DateTimeOriginal=2026:07:$i 19:30:00" \
    "$pics/a$i.jpg"
done
/usr/bin/python3 "$fixture" "$pics/r1.dng" --raw 600x400 --preview 300x200 --preview-colour 'rgb(40,90,160)'
/usr/bin/python3 "$fixture" "$pics/r2.dng" --raw 600x400 --preview 300x200 --preview-colour 'rgb(160,90,40)'
jpegs=$(ls "$pics"/a*.jpg)
files=$(ls "$pics"/*)
(cd "$pics" && md5sum *) >"$work/before.md5"
for f in $jpegs; do identify -format '%#\n' "$f"; done >"$work/pixels-before"
exiftool -q -G1 -n -EXIF:all $jpegs >"$work/exif-before"
check "the pictures are made" $?

# Types TEXT into the caption panel's field NAME: a click on it where the probe says it is.
type_into() {  # field, text
  local x y
  x=$(state "s['captionPanel']['$1']['rect'][0] + 20"); y=$(state "s['captionPanel']['$1']['rect'][1] + 8")
  focus_window "$panel"
  xdotool mousemove "$x" "$y" click 1
  sleep 0.2
  # Never into the main window: its keys would act on the pictures.
  [ "$(xdotool getwindowfocus)" = "$panel" ] || { echo "  the panel does not have the keyboard"; return 1; }
  xdotool key ctrl+a; xdotool keyup ctrl; xdotool key BackSpace
  xdotool type --delay 20 "$2"
  sleep 0.3
}
panel_window() { xdotool search --name 'キャプションとキーワード|Captions and keywords' | head -n 1; }
panel=
# Ctrl+K from the window, the panel's window then given the keyboard, and read for COUNT pictures.
open_panel() {  # count
  focus_window "$id"
  # Through the keyboard as a person presses it: a key sent to the window alone leaves the X
  # server holding its letter down, and the panel's first "k" typed is then lost.
  xdotool key ctrl+k
  wait_state "s['captionPanel'].get('shown') and '$1 ' in s['captionPanel']['CaptionHeading']['text']" 20
  local ok=$?
  panel=$(panel_window)
  [ -n "$panel" ] || { echo "  no window of the panel"; return 1; }
  focus_window "$panel"
  return $ok
}
written() {  # what the status line says once written
  wait_state "not s['marksPending'] and '$1' in s['status']" 30
}

start_tarvelo "$pics/a01.jpg"
wait_state "s['shown'] == '$pics/a01.jpg' and s['thumbnailCount'] == 12 and s['searching'] == 0" 60
check "the folder lists twelve pictures" $?
xdotool key --window "$id" ctrl+a
wait_state "s['selectedCount'] == 12" 10; check "Ctrl+A selects the twelve" $?

open_panel 12; check "Ctrl+K opens the panel on the twelve" $?
type_into CaptionTitle "Gion Festival"
type_into CaptionText "Floats on Shijo street at dusk"
type_into CaptionKeywords "Kyoto, festival, night"
sleep 0.3
import -window root "$work/panel.png" 2>/dev/null
[ -n "${TARVELO_SHOTS:-}" ] && cp "$work/panel.png" "$TARVELO_SHOTS/captions-panel.png"
xdotool key ctrl+Return
written "12 枚: キャプションを書き込みました"; check "Ctrl+Enter writes to the twelve ($(state "s['status']"))" $?

ok=0
for f in $jpegs; do
  got=$(exiftool -s3 -sep ';' -IPTC:ObjectName -XMP-dc:Title -IPTC:Caption-Abstract -XMP-dc:Description \
    -IPTC:Keywords -XMP-dc:Subject -MWG:Keywords "$f" | tr '\n' '|')
  want="Gion Festival|Gion Festival|Floats on Shijo street at dusk|Floats on Shijo street at dusk|Kyoto;festival;night|Kyoto;festival;night|Kyoto;festival;night|"
  [ "$got" = "$want" ] || { echo "  $f: $got"; ok=1; }
done
check "exiftool reads the title, caption and keywords in each JPEG's IPTC and XMP" $ok
ok=0
for f in "$pics"/r1.dng "$pics"/r2.dng; do
  got=$(exiftool -s3 -sep ';' -XMP-dc:Title -XMP-dc:Description -XMP-dc:Subject "$f.xmp" | tr '\n' '|')
  [ "$got" = "Gion Festival|Floats on Shijo street at dusk|Kyoto;festival;night|" ] || { echo "  $f.xmp: $got"; ok=1; }
  [ "$(md5sum <"$f")" = "$(cd "$pics" && grep " $(basename "$f")\$" "$work/before.md5" | cut -d' ' -f1)  -" ] || ok=1
done
check "each DNG's sidecar holds them, the DNG itself unchanged" $ok
for f in $jpegs; do identify -format '%#\n' "$f"; done >"$work/pixels-after"
cmp -s "$work/pixels-before" "$work/pixels-after"; check "the JPEGs' pixels are as they were" $?
exiftool -q -G1 -n -EXIF:all $jpegs >"$work/exif-after"
cmp -s "$work/exif-before" "$work/exif-after"; check "and their EXIF blocks" $?

focus_window "$id"
xdotool key --window "$id" ctrl+z
written "のキャプション"; check "Ctrl+Z in the window takes the step back ($(state "s['status']"))" $?
(cd "$pics" && md5sum -c --quiet "$work/before.md5") && [ -z "$(ls "$pics"/*.xmp 2>/dev/null)" ]
check "all twelve files are byte for byte as they were, the sidecars gone" $?

# A keyword added to five: a01 to a05 selected.
click_thumbnail "$pics/a01.jpg"
wait_state "s['shown'] == '$pics/a01.jpg' and s['selectedCount'] == 1" 10
shift_click_thumbnail "$pics/a05.jpg"
wait_state "s['selectedCount'] == 5" 10; check "a01 to a05 selected" $?
open_panel 5; check "the panel follows the selection" $?
type_into CaptionKeywords "lanterns"
xdotool key ctrl+Return
written "5 枚: キャプションを書き込みました"; check "the keyword is written to the five" $?
ok=0
for i in 01 02 03 04 05; do
  got=$(exiftool -s3 -IPTC:Keywords "$pics/a$i.jpg")
  [ "$got" = lanterns ] || { echo "  a$i: $got"; ok=1; }
done
[ -z "$(exiftool -s3 -IPTC:Keywords "$pics/a06.jpg")" ] || ok=1
check "each of the five has it in IPTC, the sixth not" $ok
focus_window "$id"
xdotool key --window "$id" ctrl+f
wait_state "s['listSearch']['rect'][3] > 0" 10
xdotool type --delay 20 "lanterns"
wait_state "s['thumbnailCount'] == 5 and s['searching'] == 0" 20
check "the list's search finds the five ($(state "s['thumbnailCount']"), $(state "s['listLine']"))" $?
xdotool key --window "$id" Escape
wait_state "s['thumbnailCount'] == 12 and s['searching'] == 0" 20; check "Esc ends the search" $?
focus_window "$id"
xdotool key --window "$id" ctrl+z
written "元に戻しました"; check "and Ctrl+Z takes the keyword back" $?
(cd "$pics" && md5sum -c --quiet "$work/before.md5"); check "every file as it was again" $?

# A template with variables: saved from the panel, applied to a02 to a04 (in sight in the list).
click_thumbnail "$pics/a02.jpg"
wait_state "s['shown'] == '$pics/a02.jpg' and s['selectedCount'] == 1" 10
shift_click_thumbnail "$pics/a04.jpg"
wait_state "s['selectedCount'] == 3" 10; check "three selected for the template" $?
open_panel 3; check "the panel follows them" $?
type_into CaptionTitle "{Model} {DateTimeOriginal:%Y-%m-%d}"
type_into CaptionTemplates "Evening"
bx=$(state "s['captionPanel']['CaptionSaveTemplate']['rect'][0] + 10"); by=$(state "s['captionPanel']['CaptionSaveTemplate']['rect'][1] + 8")
xdotool mousemove "$bx" "$by" click 1
sleep 0.5
grep -q '^\[Evening\]$' "$XDG_CONFIG_HOME/tarvelo/caption-templates"; check "the template is saved" $?
bx=$(state "s['captionPanel']['CaptionApplyTemplate']['rect'][0] + 10"); by=$(state "s['captionPanel']['CaptionApplyTemplate']['rect'][1] + 8")
xdotool mousemove "$bx" "$by" click 1
written "3 枚: キャプションを書き込みました"; check "and applied to the three" $?
import -window root "$work/template.png" 2>/dev/null
[ -n "${TARVELO_SHOTS:-}" ] && cp "$work/template.png" "$TARVELO_SHOTS/captions-template.png"
ok=0
for i in 02 03 04; do
  got=$(exiftool -s3 -XMP-dc:Title "$pics/a$i.jpg")
  [ "$got" = "Canon EOS R$i 2026-07-$i" ] || { echo "  a$i: $got"; ok=1; }
done
check "each title filled from its own picture" $ok

cleanup_xvfb_session
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
