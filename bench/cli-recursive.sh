#!/usr/bin/env bash
# `tarvelo-exif -r --json` over COUNT tagged JPEGs in 100 folders (hard links of one camera-like
# file: the page cache holds it), beside `exiftool -r -j -n` and `exiv2 -pa` over the same files.
# Prints hyperfine's JSON to OUT.
#   bench/cli-recursive.sh OUT [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
count=${2:-10000}
tool=build/release/tools/tarvelo-exif
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 400x300 plasma:fractal -resize 640x480 -quality 85 "$work/one.jpg"
exiftool -q -overwrite_original -Make=Bench -Model=Camera -Artist=Someone "-DateTimeOriginal=2012:05:03 14:22:05" \
  -ExposureTime=1/250 -FNumber=2.8 -ISO=200 -FocalLength=24 -GPSLatitude=35.6585833 -GPSLatitudeRef=N \
  -GPSLongitude=139.7454333 -GPSLongitudeRef=E "$work/one.jpg"
per=$(( (count + 99) / 100 ))
for d in $(seq -w 0 99); do
  mkdir -p "$work/tree/d$d"
  for f in $(seq -w 1 "$per"); do ln "$work/one.jpg" "$work/tree/d$d/p$f.jpg"; done
done
find "$work/tree" -name '*.jpg' | sort >"$work/list.txt"
hyperfine -N -i --warmup 1 --runs 3 --export-json "$out" \
  -n "tarvelo-exif -r --json" "$tool -r --json $work/tree" \
  -n "exiftool -r -j -n" "exiftool -r -j -n -q $work/tree" \
  -n "exiv2 -pa" "sh -c 'xargs exiv2 -pa <$work/list.txt'" >/dev/null
