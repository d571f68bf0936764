#!/usr/bin/env bash
# A folder of COUNT pictures listed by date taken in the real window (release build, under Xvfb),
# beside the same folder by name: the dates are read from every picture's EXIF block before the
# list is placed in its order, so the time to the first thumbnail placed, by date less by name, is
# what the order costs. Pictures of 2 MP, each taken at its own time (not in name order). Medians
# of three, in ms, as key=value lines to OUT.
#   bench/date-sort.sh TARVELO OUT [COUNT]
set -euo pipefail
tarvelo=$(realpath "$1")
out=$2
count=${3:-3000}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Desktop" "$work/run" && chmod 700 "$work/run"
# Twelve originals with their own dates; the copies' names go round them backwards, so that the
# date order is not the name order.
convert -size 400x300 plasma:fractal -resize 1600x1200 -quality 88 "$work/s.jpg"
for m in $(seq -w 1 12); do
  cp "$work/s.jpg" "$work/s$m.jpg"
  exiftool -q -overwrite_original "-DateTimeOriginal=2024:$m:01 10:00:00" "$work/s$m.jpg"
done
for i in $(seq 1 "$count"); do
  cp "$work/s$(printf %02d $((12 - i % 12))).jpg" "$work/home/Desktop/$(printf 'p%05d' "$i").jpg"
done
cat "$work/home/Desktop/"*.jpg >/dev/null
sync
display=:$((300 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1

run() {  # sort key: prints the first thumbnail's time and the first listed file
  local config=$work/config-$RANDOM
  mkdir -p "$config/tarvelo"
  # A returning user's desktop folder (a first start would list the Pictures folder).
  printf '[browse]\nsort=%s\nfolder=%s\n' "$1" "$work/home/Desktop" >"$config/tarvelo/tarvelo.conf"
  rm -f "$work/state.json"
  env HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/run" \
    DISPLAY="$display" TARVELO_STATE_FILE="$work/state.json" TARVELO_NO_CACHE_WRITE=1 \
    "$tarvelo" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 400); do
    sleep 0.1
    grep -qs '"firstThumbnailMs": [0-9]' "$work/state.json" && break
  done
  sleep 0.3
  python3 -c "import json; s = json.load(open('$work/state.json')); print(s['firstThumbnailMs'], s['thumbnails'][0]['path'].rsplit('/', 1)[1])"
  kill $pid
  wait $pid 2>/dev/null || true
}
median() { sort -n | awk '{v[n++] = $1} END {print (n % 2) ? v[(n-1)/2] : (v[n/2-1] + v[n/2]) / 2}'; }
: >"$out"
for key in name dateTaken; do
  times=""
  for _ in 1 2 3; do
    read -r ms first < <(run "$key")
    times="$times $ms"
  done
  echo "sort.$key=$(echo $times | tr ' ' '\n' | median)" >>"$out"
  echo "sort.$key.first=$first" >>"$out"
done
echo "sort.count=$count" >>"$out"
cat "$out"
