#!/usr/bin/env bash
# Every tag by its name over a folder of real camera files: `tarvelo-exif --tags --json` beside
# `exiftool -j -g1 -n -r` (the output it is shaped like) and `exiv2 -pa` over the same files.
# Prints hyperfine's JSON to OUT; exits 77 when the folder is missing.
#   bench/cli-tags.sh OUT [FOLDER]   (default: ../shared/corpus/cameras)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
folder=${2:-../shared/corpus/cameras}
tool=build/release/tools/tarvelo-exif
[ -d "$folder" ] || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$folder" -maxdepth 1 -iname '*.jpg' | sort >"$work/list.txt"
cat $(cat "$work/list.txt") >/dev/null
count=$(wc -l <"$work/list.txt")
hyperfine -N -i --warmup 2 --runs 10 --export-json "$out" \
  -n "tarvelo-exif --tags --json ($count files)" "sh -c 'xargs $tool --tags --json <$work/list.txt'" \
  -n "exiftool -j -g1 -n -r" "exiftool -j -g1 -n -r -q $folder" \
  -n "exiv2 -pa" "sh -c 'xargs exiv2 -pa <$work/list.txt'" >/dev/null
