#!/usr/bin/env bash
# Runs every benchmark beside its peer and writes docs/performance.md with a chart
# (docs/performance.png). The pictures are made here (ImageMagick, tagged by exiftool).
#   bench/run.sh [WINDOW-PICTURES]   (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
missing=()
for p in libexiv2-dev libexif-dev libvips-tools hyperfine python3-matplotlib; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
count=${1:-200}
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results=$work/results.txt

# 1. A folder of 50 tagged photographs of 2 MP.
mkdir -p "$work/folder"
convert -size 400x300 plasma:fractal -resize 1600x1200 -quality 88 "$work/base.jpg"
for i in $(seq -w 1 50); do
  cp "$work/base.jpg" "$work/folder/p$i.jpg"
done
exiftool -q -overwrite_original -Make=Bench "-Model=Camera $RANDOM" -Artist=Someone "-DateTimeOriginal=2012:05:03 14:22:05" \
  "-CreateDate=2012:05:03 14:22:05" -ExposureTime=1/250 -FNumber=2.8 -ISO=200 -FocalLength=24 -ExifIFD:Flash#=16 \
  -LightSource#=1 -UserComment=bench -GPSLatitude=35.6585833 -GPSLatitudeRef=N -GPSLongitude=139.7454333 \
  -GPSLongitudeRef=E "$work/folder"
cat "$work/folder"/*.jpg >/dev/null
build/bench/bench/bench-exif-summary --folder "$work/folder" --benchmark_format=json --benchmark_min_time=1 \
  >"$work/summary.json" 2>/dev/null

# 2. The command-line tool on the folder, whole processes.
hyperfine -N -i --warmup 3 --runs 20 --export-json "$work/cli.json" \
  -n tarvelo-exif "build/release/tools/tarvelo-exif $(echo "$work"/folder/*.jpg)" \
  -n "exiv2 -pa" "exiv2 -pa $(echo "$work"/folder/*.jpg)" \
  -n "exiftool -n -j" "exiftool -n -j $(echo "$work"/folder/*.jpg)" \
  -n "empty process" "build/bench/bench/bench-empty-process" >/dev/null 2>&1

# 3. A thumbnail of a 12-megapixel JPEG.
convert -size 1000x750 plasma:fractal -resize 4000x3000 -quality 90 "$work/big.jpg"
build/bench/bench/bench-thumbnail --file "$work/big.jpg" --benchmark_format=json --benchmark_min_time=2 \
  >"$work/thumb.json" 2>/dev/null
hyperfine -N --warmup 3 --runs 20 --export-json "$work/thumbcli.json" \
  -n "tarvelo-exif --thumbnail" "build/release/tools/tarvelo-exif --thumbnail $work/t1.jpg $work/big.jpg" \
  -n "vipsthumbnail" "vipsthumbnail $work/big.jpg -s 160x120 -o $work/t2.jpg" >/dev/null 2>&1

# 4. Listing a folder of 12-megapixel pictures in the real window.
bench/window-listing.sh "$count" 3000 >"$work/window.txt"

# 5. Peak memory and time of one file's read: a crafted file and a camera-like one, beside exiv2.
bench/read-memory.sh "$work/readmem" >"$work/readmem.txt"

# What bounds the listing: a picture's reduced decode on one core and on every core.
convert -size 1000x750 plasma:fractal -resize 4000x3000 -quality 90 "$work/scale12.jpg"
convert -size 400x300 plasma:fractal -resize 1600x1200 -quality 88 "$work/scale2.jpg"
{ echo "12 MP"; build/bench/bench/bench-decode-scaling "$work/scale12.jpg" 100
  echo "2 MP"; build/bench/bench/bench-decode-scaling "$work/scale2.jpg" 600; } >"$work/scaling.txt"

# 7. The command-line tool over 10,000 files in a tree (-r), beside exiftool and exiv2.
bench/cli-recursive.sh "$work/recursive.json" 10000

# 6. Showing a 48- and a 200-megapixel JPEG, fitted and at 100 %, beside vips.
bench/show-picture.sh "$work/show" >"$work/show.txt"

# 8. The next picture, key press to pixels, beside qimgv, geeqie, feh and nsxiv; and a folder of
# 3,000 ordered by date taken.
bench/next-picture.sh build/release/viewer/tarvelo "$work/next.txt" >/dev/null
bench/date-sort.sh build/release/viewer/tarvelo "$work/sort.txt" 3000 >/dev/null

# Colour management: a camera-like 24-MP JPEG decoded for the pane, without and with an Adobe RGB
# profile, and the conversion alone; lcms2's own jpgicc converting the whole file beside it.
convert -size 1500x1000 xc:'rgb(120,160,90)' -attenuate 0.6 +noise Gaussian -resize 6000x4000 -quality 92 \
  "$work/colour24.jpg"
build/bench/bench/bench-colour "$work/colour24.jpg" 15 >"$work/colour.txt"
hyperfine -N --warmup 1 --runs 5 --export-json "$work/colour-peer.json" \
  -n jpgicc "jpgicc -q 92 $work/colour24.jpg-adobe.jpg $work/jpgicc-out.jpg" >/dev/null 2>&1

# 10. Every tag by its name over the corpus's camera files, beside exiftool -j -g1 -n and exiv2.
bench/cli-tags.sh "$work/tags.json" || true

# The raw results stay in build/bench/results: bench/report.py can turn them into the report again.
rm -rf build/bench/results && cp -r "$work" build/bench/results &&
  rm -rf build/bench/results/folder build/bench/results/readmem build/bench/results/show build/bench/results/*.jpg
/usr/bin/python3 bench/report.py build/bench/results docs/performance.md docs/performance.png
cat docs/performance.md
