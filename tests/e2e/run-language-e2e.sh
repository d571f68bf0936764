#!/usr/bin/env bash
# The window's language under Xvfb: started with LANG=en_US.UTF-8 its EXIF rows, the map button,
# the list's menu and the status line are English and the map opens in English; started with
# LANG=ja_JP.UTF-8 they are the Japanese texts, and the map opens in Japanese. The C locale's
# window (Japanese) is the one every other window test drives.
#   run-language-e2e.sh TARVELO
set -u
tarvelo=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool convert exiftool /usr/bin/python3
start_xvfb_session 1280x800
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SH
#!/bin/sh
echo "\$1" >> "$work/opened"
SH
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
convert -size 640x480 plasma:fractal "$work/kyoto.jpg"
exiftool -q -overwrite_original -Make=NIKON "-Model=COOLPIX P6000" -ExposureTime=1/250 -LightSource#=1 \
  -GPSLatitude=35.6585833 -GPSLatitudeRef=N -GPSLongitude=139.7454333 -GPSLongitudeRef=E "$work/kyoto.jpg"

# LANG, then the texts expected: rows 1, 2, 12 and 20 (label=value), the map button, the map's
# language, the list menu's orders and filters (below its acting entries, the first of them the
# ratings' submenu, "marks"), the status line after Ctrl+3.
cases=(
  "en_US.UTF-8|Make=NIKON|Camera Model Name=COOLPIX P6000|Exposure Time (s)=1/250|Light Source=Daylight|Open in (C)Google Maps|en|By name,By date taken,By date modified,By size,By rating,Ascending,Descending,Filter by rating,Filter by label,Hide rejects,Filter by keyword,Filter by clipping,Show RAW and JPEG apart,Show files that cannot be read|Ratings and labels|Rated ★★★ (Ctrl+Z to undo)"
  "ja_JP.UTF-8|メーカー=NIKON|モデル=COOLPIX P6000|露出時間(秒)=1/250|光源=昼光|(C)Google Mapで開く|ja|名前順,撮影日時順,更新日時順,サイズ順,評価順,昇順,降順,評価で絞り込み,ラベルで絞り込み,不採用を隠す,キーワードで絞り込み,白飛び・黒つぶれで絞り込み,RAW と JPEG を別々に表示,読めないファイルも表示|評価とラベル|★★★ をつけました（Ctrl+Z で元に戻せます）"
)
for c in "${cases[@]}"; do
  IFS='|' read -r lang row1 row2 row12 row20 map hl menu marks status <<<"$c"
  export HOME=$work/home-$lang XDG_CONFIG_HOME=$work/home-$lang/.config
  mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME/tarvelo"
  printf '[browse]\nfolder=%s\n\n[window]\nrect=@Rect(0 0 984 600)\n' "$HOME/Desktop" >"$XDG_CONFIG_HOME/tarvelo/tarvelo.conf"
  cp "$work/kyoto.jpg" "$HOME/Desktop/kyoto.jpg"
  rm -f "$work/state.json" "$work/opened"
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" TARVELO_STATE_FILE="$work/state.json" "$tarvelo" \
    >"$work/tarvelo-$lang.log" 2>&1 &
  app=$!
  pids+=($app)
  id=$(timeout 60 xdotool search --sync --all --pid "$app" --name '^Tarvelo( |$)' | head -n 1)
  [ -n "$id" ]; check "$lang: the window opens" $?
  focus_window "$id"
  xdotool windowmove "$id" 0 0; sleep 0.3
  wait_state "len(s['thumbnails']) == 1 and s['searching'] == 0" 20
  click_thumbnail "$HOME/Desktop/kyoto.jpg"
  rows="[r[0] + '=' + r[1] for r in s['rows']]"
  wait_state "$rows[0] == '$row1' and $rows[1] == '$row2' and $rows[11] == '$row12' and $rows[19] == '$row20'" 5
  check "$lang: the EXIF rows' labels and values ($row1, $row2, ...)" $?
  [ "$(state "s['mapText']")" = "$map" ]; check "$lang: the map button says \"$map\"" $?
  wait_state "s['mapEnabled']" 5
  xdotool mousemove "$(state "s['mapX']")" "$(state "s['mapY']")" click 1
  for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
  grep -q "&hl=$hl\$" "$work/opened"; check "$lang: the map opens in language $hl" $?
  # The list's menu: a right click on the list, below the thumbnails.
  focus_window "$id"
  xdotool mousemove "$(state "s['thumbnails'][0]['screenX']")" "$(( $(state "s['thumbnails'][0]['screenY']") + 150 ))"
  sleep 0.2; xdotool click 3
  wait_state "','.join(s['popupMenu']).endswith('$menu') and s['popupMenu'][0] == '$marks'" 5
  listed=$?
  check "$lang: the list's menu" $listed
  [ $listed -eq 0 ] || state "s['popupMenu']"
  xdotool key Escape; sleep 0.3
  focus_window "$id"
  xdotool key --window "$id" ctrl+3
  wait_state "s['status'] == '$status'" 10; check "$lang: the status line says \"$status\"" $?
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
done

echo "passed: $passed, failed: $failed"
[ "$failed" -eq 0 ]
