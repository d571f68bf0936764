#!/usr/bin/env bash
# Peak memory and time of reading one file's EXIF block, tarvelo-exif (--entries: every entry)
# beside `exiv2 -pa`, as whole processes: for a crafted file whose directory asks for a million
# BYTE values per entry over the same megabyte, and for a camera-like 12-megapixel JPEG tagged by
# exiftool. One line per file and reader: "NAME SIZE-BYTES READER PEAK-KIB MEDIAN-MS".
#   bench/read-memory.sh [WORK-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build/release/tools/tarvelo-exif
[ -x "$tool" ] || { cmake --preset release >/dev/null && cmake --build --preset release >/dev/null; }
work=${1:-$(mktemp -d)}
mkdir -p "$work"

# The crafted file: SOI, an APP1 whose IFD0 holds 5000 BYTE entries of 1 000 000 values each, all at
# offset 8, then a megabyte of padding in COM segments, a frame header, a scan header and EOI.
python3 - "$work/crafted.jpg" <<'PY'
import struct, sys
n = 5000
ifd = struct.pack("<H", n) + b"".join(struct.pack("<HHII", 0x9000 + i % 0x100, 1, 1_000_000, 8) for i in range(n))
tiff = b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0)
out = b"\xFF\xD8" + b"\xFF\xE1" + struct.pack(">H", len(tiff) + 8) + b"Exif\0\0" + tiff
pad = b"\x55" * 65000
while len(out) < 1_100_000:
    out += b"\xFF\xFE" + struct.pack(">H", len(pad) + 2) + pad
out += b"\xFF\xC0" + struct.pack(">HBHHB", 11, 8, 8, 8, 1) + b"\x01\x11\x00"
out += b"\xFF\xDA" + struct.pack(">HB", 8, 1) + b"\x01\x00\x00\x3F\x00" + b"\xFF\xD9"
open(sys.argv[1], "wb").write(out)
PY

# The camera-like file.
if [ ! -f "$work/camera.jpg" ]; then
  convert -size 1000x750 plasma:fractal -resize 4000x3000 -quality 90 "$work/camera.jpg"
  exiftool -q -overwrite_original -Make=Bench -Model=Camera -Artist=Someone "-DateTimeOriginal=2012:05:03 14:22:05" \
    -ExposureTime=1/250 -FNumber=2.8 -ISO=200 -FocalLength=24 -GPSLatitude=35.6585833 -GPSLatitudeRef=N \
    -GPSLongitude=139.7454333 -GPSLongitudeRef=E -UserComment=bench "$work/camera.jpg"
  convert "$work/camera.jpg" -resize 160x120 "$work/thumb.jpg"
  exiftool -q -overwrite_original '-ThumbnailImage<='"$work/thumb.jpg" "$work/camera.jpg"
fi

measure() {  # NAME FILE READER COMMAND...
  local name=$1 file=$2 reader=$3
  shift 3
  local peak=0 times=()
  for _ in 1 2 3 4 5; do
    local out
    /usr/bin/time -o "$work/time.txt" -f "%M %e" "$@" >/dev/null 2>&1 || true
    out=$(tail -n 1 "$work/time.txt")
    local kib=${out%% *} sec=${out##* }
    [ "$kib" -gt "$peak" ] && peak=$kib
    times+=("$sec")
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  echo "$name $(stat -c %s "$file") $reader $peak $(python3 -c "print(round($median * 1000))")"
}

for name in crafted camera; do
  f="$work/$name.jpg"
  measure "$name" "$f" tarvelo-exif "$tool" --entries "$f"
  measure "$name" "$f" "exiv2 -pa" exiv2 -pa "$f"
done
measure empty "$tool" "tarvelo-exif, no file" "$tool" --list-settable
