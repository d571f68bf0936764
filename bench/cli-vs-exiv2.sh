#!/usr/bin/env bash
# tarvelo-exif (the 29-row summary of every file) beside `exiv2 -pa` over the same files, as whole
# processes, with hyperfine: one line of medians and their ratio.
#   bench/cli-vs-exiv2.sh [FILE...]     (default: every file of ../shared/corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build/release/tools/tarvelo-exif
[ -x "$tool" ] || { cmake --preset release >/dev/null && cmake --build --preset release >/dev/null; }
if [ $# -eq 0 ]; then
  mapfile -t files < <(find ../shared/corpus -type f | sort)
else
  files=("$@")
fi
[ ${#files[@]} -gt 0 ] || { echo "no files"; exit 2; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
hyperfine -N -i --warmup 3 --runs 15 --export-json "$json" \
  -n tarvelo-exif "$tool ${files[*]}" -n "exiv2 -pa" "exiv2 -pa ${files[*]}" >/dev/null 2>&1
python3 - "$json" "${#files[@]}" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
ours, theirs = r["tarvelo-exif"]["median"], r["exiv2 -pa"]["median"]
print(f"{sys.argv[2]} files: tarvelo-exif {ours*1000:.1f} ms, exiv2 -pa {theirs*1000:.1f} ms "
      f"(medians of 15 runs); exiv2 takes {theirs/ours:.1f} times as long")
PY
