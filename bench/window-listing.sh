#!/usr/bin/env bash
# Lists a folder of COUNT pictures of 12 megapixels in the real window (release build, under
# Xvfb), once with the viewer's reduced-scale decoding and once with full-size decoding followed
# by a smooth scale: time to the last thumbnail, longest gap between two turns of the event loop,
# peak memory and what stays resident, beside the window on an empty folder. Prints one line per run.
#   bench/window-listing.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200}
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

display=:$((300 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
run() {  # label, folder, pictures expected, extra environment
  local label=$1 folder=$2 expect=$3; shift 3
  rm -f "$work/state.json"
  env HOME="$folder" XDG_RUNTIME_DIR="$work/run" DISPLAY="$display" TARVELO_STATE_FILE="$work/state.json" "$@" \
    "$tarvelo" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1200); do
    sleep 0.25
    python3 - "$work/state.json" "$expect" <<'PY' 2>/dev/null && break
import json, sys
s = json.load(open(sys.argv[1]))
sys.exit(0 if len(s["thumbnails"]) == int(sys.argv[2]) and s["searching"] == 0 else 1)
PY
  done
  [ "$expect" -gt 0 ] || sleep 2  # an empty folder: let the first scan and painting settle
  local peak resident
  peak=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  resident=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  python3 - "$work/state.json" "$label" "$peak" "$resident" "$expect" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
label, peak, resident, count = sys.argv[2], int(sys.argv[3]) // 1024, int(sys.argv[4]) // 1024, int(sys.argv[5])
if count == 0:
    print(f"{label}: no pictures, peak memory {peak} MiB, resident {resident} MiB")
else:
    print(f"{label}: {count} pictures of 12 MP, last thumbnail after {s['lastThumbnailMs']} ms, "
          f"longest event-loop gap {s['maxGapMs']} ms, peak memory {peak} MiB, resident {resident} MiB, "
          f"pictures held {s['thumbnailBytes']} bytes")
PY
  kill $pid; wait $pid 2>/dev/null || true
}
mkdir -p "$work/empty/Desktop"
run "empty folder (baseline)" "$work/empty" 0
run "reduced-scale decoding" "$work/home" "$count"
run "full-size decoding" "$work/home" "$count" TARVELO_FULL_DECODE=1
