#!/usr/bin/env bash
# Lists folders in the real window (release build, under Xvfb): COUNT pictures of 12 megapixels
# without embedded thumbnails (reduced-scale decoding on the workers, then full-size decoding for
# comparison), the same with embedded EXIF thumbnails, the first folder again with the shared
# thumbnail cache warm, SMALL pictures of 2 megapixels, and a folder of HUGE pictures of about
# 1 megapixel. Each first listing starts with an empty cache. For each: time to the last
# thumbnail, longest gap between two turns of the event loop, peak memory and what stays resident,
# beside the window on an empty folder. One line a run.
#   bench/window-listing.sh [COUNT] [SMALL] [HUGE]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200}
small=${2:-3000}
huge=${3:-10000}
tarvelo=build/release/viewer/tarvelo
[ -x "$tarvelo" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target tarvelo >/dev/null; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Desktop" "$work/run" && chmod 700 "$work/run"
# One 4000 x 3000 photograph-like picture, tagged, copied COUNT times (the page cache holds them).
convert -size 1000x750 plasma:fractal -resize 4000x3000 -quality 90 "$work/p.jpg"
exiftool -q -overwrite_original -Make=Bench -Model=12MP "$work/p.jpg"
for i in $(seq -w 1 "$count"); do cp "$work/p.jpg" "$work/home/Desktop/p$i.jpg"; done
cat "$work/home/Desktop/"*.jpg >/dev/null
# The same with a 160 x 120 EXIF thumbnail, as cameras write them.
mkdir -p "$work/embedded/Desktop"
convert "$work/p.jpg" -resize 160x120 "$work/thumb.jpg"
cp "$work/p.jpg" "$work/pe.jpg"
exiftool -q -overwrite_original '-ThumbnailImage<='"$work/thumb.jpg" "$work/pe.jpg"
for i in $(seq -w 1 "$count"); do cp "$work/pe.jpg" "$work/embedded/Desktop/p$i.jpg"; done
# SMALL pictures of 2 MP.
mkdir -p "$work/small/Desktop"
convert -size 400x300 plasma:fractal -resize 1600x1200 -quality 88 "$work/s.jpg"
for i in $(seq -w 1 "$small"); do cp "$work/s.jpg" "$work/small/Desktop/s$i.jpg"; done
# HUGE pictures of 1024 x 768.
mkdir -p "$work/huge/Desktop"
convert -size 256x192 plasma:fractal -resize 1024x768 -quality 85 "$work/h.jpg"
for i in $(seq -w 1 "$huge"); do cp "$work/h.jpg" "$work/huge/Desktop/h$i.jpg"; done
cat "$work/embedded/Desktop/"*.jpg "$work/small/Desktop/"*.jpg "$work/huge/Desktop/"*.jpg >/dev/null
# The copies written out before anything is measured: write-back would take the listings' time.
sync

display=:$((300 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
run() {  # label, folder, pictures expected, megapixels, cache (fresh|warm), extra environment
  local label=$1 folder=$2 expect=$3 mp=$4 cache=$5; shift 5
  rm -f "$work/state.json"
  [ "$cache" = warm ] || rm -rf "$work/cache"
  mkdir -p "$work/cache"
  # A returning user whose desktop folder was listed last (a first start lists the Pictures folder).
  local config=$work/config-$RANDOM
  mkdir -p "$config/tarvelo"
  printf '[browse]\nfolder=%s\n' "$folder/Desktop" >"$config/tarvelo/tarvelo.conf"
  env HOME="$folder" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/run" \
    DISPLAY="$display" TARVELO_STATE_FILE="$work/state.json" "$@" \
    "$tarvelo" >/dev/null 2>&1 &
  local pid=$!
  # Polled with grep, not a Python process, which would take a good part of a core from the window.
  for _ in $(seq 2400); do
    sleep 0.25
    grep -qs "\"thumbnailCount\": $expect," "$work/state.json" && grep -qs '"searching": 0,' "$work/state.json" && break
  done
  [ "$expect" -gt 0 ] || sleep 2  # an empty folder: let the first scan and painting settle
  local peak resident
  peak=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  resident=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  python3 - "$work/state.json" "$label" "$peak" "$resident" "$expect" "$mp" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
label, peak, resident, count = sys.argv[2], int(sys.argv[3]) // 1024, int(sys.argv[4]) // 1024, int(sys.argv[5])
if count == 0:
    print(f"{label}: no pictures, peak memory {peak} MiB, resident {resident} MiB")
else:
    print(f"{label}: {count} pictures of {sys.argv[6]} MP, last thumbnail after {s['lastThumbnailMs']} ms, "
          f"longest event-loop gap {s['maxGapMs']} ms, peak memory {peak} MiB, resident {resident} MiB, "
          f"pictures held {s['thumbnailBytes']} bytes")
PY
  kill $pid; wait $pid 2>/dev/null || true
}
mkdir -p "$work/empty/Desktop"
run "empty folder (baseline)" "$work/empty" 0 0 fresh
run "reduced-scale decoding" "$work/home" "$count" 12 fresh
run "cache warm" "$work/home" "$count" 12 warm
run "full-size decoding" "$work/home" "$count" 12 fresh TARVELO_FULL_DECODE=1
run "embedded thumbnails" "$work/embedded" "$count" 12 fresh
run "small pictures" "$work/small" "$small" 2 fresh
run "small pictures, cache warm" "$work/small" "$small" 2 warm
run "a folder of $huge" "$work/huge" "$huge" 0.8 fresh
