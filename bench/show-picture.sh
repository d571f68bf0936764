#!/usr/bin/env bash
# Time and peak memory to show a 48-megapixel and a 200-megapixel JPEG in a 1000 x 700 pane,
# fitted and at 100 % about the centre, as whole processes (median time of 5, highest peak),
# beside vips making the same: `vipsthumbnail` the fitted size, `vips extract_area` the centre.
# One line per case: "PICTURE VIEW WAY PEAK-KIB MEDIAN-MS".
#   bench/show-picture.sh [WORK-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bench/bench
work=${1:-$(mktemp -d)}
mkdir -p "$work"
[ -f "$work/48mp.jpg" ] || "$bin/bench-make-large-jpeg" 8000 6000 "$work/48mp.jpg"
[ -f "$work/200mp.jpg" ] || "$bin/bench-make-large-jpeg" 16320 12240 "$work/200mp.jpg"

measure() {  # PICTURE VIEW WAY COMMAND...
  local picture=$1 view=$2 way=$3
  shift 3
  local peak=0 times=()
  for _ in 1 2 3 4 5; do
    /usr/bin/time -o "$work/time.txt" -f "%M %e" "$@" >/dev/null 2>&1 || { echo "$picture $view $way failed" >&2; return; }
    local out kib sec
    out=$(tail -n 1 "$work/time.txt")
    kib=${out%% *} sec=${out##* }
    [ "$kib" -gt "$peak" ] && peak=$kib
    times+=("$sec")
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  echo "$picture $view $way $peak $(python3 -c "print(round(float('$median') * 1000))")"
}

for picture in 48mp:8000:6000 200mp:16320:12240; do
  IFS=: read -r name w h <<<"$picture"
  file=$work/$name.jpg
  cat "$file" >/dev/null
  measure "$name" fitted tarvelo "$bin/bench-show-picture" "$file" fit 1000 700
  measure "$name" fitted vipsthumbnail vipsthumbnail "$file" --size 1000x700 -o "$work/fit.v"
  measure "$name" centre tarvelo "$bin/bench-show-picture" "$file" centre 1000 700
  measure "$name" centre "vips extract_area" vips extract_area "$file" "$work/centre.v" $((w / 2 - 500)) $((h / 2 - 350)) 1000 700
done
