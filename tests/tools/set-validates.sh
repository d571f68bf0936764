#!/usr/bin/env bash
# tarvelo-exif --set over every camera file of a folder, checked by exiftool -validate: no warning
# the file did not have before (but for the required tags exiftool misses in a block made anew for
# a file that had none), the maker's note's tags unchanged, the thumbnail kept. Exits 77 when
# exiftool or the folder is missing.
#   set-validates.sh TARVELO_EXIF FOLDER
set -uo pipefail
tool=$1
folder=$2
command -v exiftool >/dev/null && [ -d "$folder" ] || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$folder"/*.jpg "$work"/
cd "$work"
failed=0
for f in *.jpg; do
  exiftool -validate -warning -a -s -s -s "$f" 2>/dev/null | grep -v '^[0-9]* Warnings\?\( (.*)\)\?$\|^OK$' | sort >"$f.before"
  exiftool -a -G1 -s -s -s -MakerNotes:all "$f" 2>/dev/null | grep -v '^\[ExifTool' >"$f.notes"
  exiftool -s -s -s -EXIF:all "$f" 2>/dev/null | head -1 >"$f.had"
  exiftool -s -s -s -ThumbnailLength "$f" 2>/dev/null >"$f.thumb"
done
# Files the tool cannot read as pictures are said and left alone (exit status 1 then).
"$tool" --set Artist=Tester --set "XPAuthor=試験" ./*.jpg 2>"$work/set.err"
for f in *.jpg; do
  exiftool -validate -warning -a -s -s -s "$f" 2>/dev/null | grep -v '^[0-9]* Warnings\?\( (.*)\)\?$\|^OK$' | sort >"$f.after"
  new=$(comm -13 "$f.before" "$f.after")
  # A file without an EXIF block gets one with the tags written alone.
  if [ ! -s "$f.had" ]; then new=$(grep -v '^Missing required' <<<"$new"); fi
  if [ -n "$new" ]; then echo "$f: new warnings: $new"; failed=1; fi
  if ! cmp -s "$f.notes" <(exiftool -a -G1 -s -s -s -MakerNotes:all "$f" 2>/dev/null | grep -v '^\[ExifTool'); then
    echo "$f: the maker's note reads otherwise"; failed=1
  fi
  if [ -s "$f.thumb" ] && [ -z "$(exiftool -s -s -s -ThumbnailLength "$f" 2>/dev/null)" ]; then
    echo "$f: the thumbnail is gone"; failed=1
  fi
done
count=$(ls ./*.jpg | wc -l)
echo "$count files written; $([ $failed = 0 ] && echo 'no new warning' || echo 'see above')"
exit $failed
