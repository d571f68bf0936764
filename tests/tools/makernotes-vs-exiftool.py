#!/usr/bin/env python3
"""The maker notes of the shared corpus's camera and RAW files beside exiftool -j -G1 -n.

1. Tags: every value both list under a maker's group and name is compared (numbers within a
   relative 1e-9, texts exactly); the lens, focus, AF, serial-number and shutter-count tags must
   agree on at least MINIMUM_TAGS percent (95 unless given). The differences are printed.
2. Focus areas: for each file where exiftool gives a focus record (Canon's AF positions, Sony's
   FocusLocation, Fujifilm's FocusPixel, Olympus' AFPointSelected, Panasonic's AFPointPosition,
   the EXIF SubjectArea), the place those tags give is worked out here and must be one of the
   areas --focus --json gives, its centre within 3 % of the picture's size, on at least
   MINIMUM_FOCUS percent of those files (90 unless given).
Exits 77 when exiftool or the corpus is missing.

    makernotes-vs-exiftool.py TARVELO_EXIF CORPUS [MINIMUM_TAGS [MINIMUM_FOCUS]]
"""
import json
import os
import re
import shutil
import subprocess
import sys

MAKERS = ("Canon", "Nikon", "Sony", "Minolta", "FujiFilm", "Olympus", "Panasonic", "Pentax", "Apple")
ITEM = re.compile(r"Lens|Focus|AF|Serial|ShutterCount")
FOLDERS = ("", "cameras", "raw", "exif-org", "gps", "rated")
EXTENSIONS = (".jpg", ".jpeg", ".heic", ".cr2", ".cr3", ".nef", ".arw", ".dng", ".orf", ".rw2", ".raf", ".pef")


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return a == b or abs(a - b) <= 1e-9 * max(abs(a), abs(b))
    return str(a) == str(b)


def numbers(value):
    return [float(x) for x in str(value).split()]


def expected_centres(t):
    """The focus places exiftool's tags give, as (x, y) fractions of the stored picture."""
    def get(name):
        return t.get(name)

    if get("Canon:AFImageWidth") and get("Canon:AFAreaXPositions") is not None:
        w, h = float(get("Canon:AFImageWidth")), float(get("Canon:AFImageHeight"))
        xs, ys = numbers(get("Canon:AFAreaXPositions")), numbers(get("Canon:AFAreaYPositions"))
        words = numbers(get("Canon:AFPointsInFocus") if get("Canon:AFPointsInFocus") is not None else 0)
        selected = numbers(get("Canon:AFPointsSelected")) if get("Canon:AFPointsSelected") is not None else []
        eos = "EOS" in str(t.get("IFD0:Model", ""))
        out = []
        for i in range(len(xs)):
            bit = lambda ws: i // 16 < len(ws) and (int(ws[i // 16]) & 0xFFFF) >> (i % 16) & 1
            if bit(words) or bit(selected):
                y = h / 2 - ys[i] if eos else h / 2 + ys[i]
                out.append(((w / 2 + xs[i]) / w, y / h))
        return out
    if get("Sony:FocusLocation"):
        v = numbers(get("Sony:FocusLocation"))
        if len(v) == 4 and v[0] > 0 and v[1] > 0 and (v[2] or v[3]):
            return [(v[2] / v[0], v[3] / v[1])]
    if get("FujiFilm:FocusPixel"):
        v = numbers(get("FujiFilm:FocusPixel"))
        w = float(t.get("ExifIFD:ExifImageWidth") or t.get("File:ImageWidth") or 0)
        h = float(t.get("ExifIFD:ExifImageHeight") or t.get("File:ImageHeight") or 0)
        if w and h and 0 <= v[0] / w <= 1 and 0 <= v[1] / h <= 1 and (v[0] or v[1]):
            return [(v[0] / w, v[1] / h)]
    if get("Olympus:AFPointSelected"):
        v = numbers(str(get("Olympus:AFPointSelected")).replace("undef", "nan"))
        if len(v) == 4 and (v[0] or v[1]):
            return [((v[0] + v[2]) / 2, (v[1] + v[3]) / 2)]
    if get("Panasonic:AFPointPosition"):
        v = numbers(get("Panasonic:AFPointPosition"))
        if len(v) == 2 and 0 <= v[0] <= 1 and 0 <= v[1] <= 1:
            return [(v[0], v[1])]
    if get("ExifIFD:SubjectArea"):
        v = numbers(get("ExifIFD:SubjectArea"))
        w = float(t.get("ExifIFD:ExifImageWidth") or t.get("File:ImageWidth") or 0)
        h = float(t.get("ExifIFD:ExifImageHeight") or t.get("File:ImageHeight") or 0)
        if w and h and len(v) >= 2:
            return [(v[0] / w, v[1] / h)]
    return None


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    minimum_tags = float(sys.argv[3]) if len(sys.argv) > 3 else 95.0
    minimum_focus = float(sys.argv[4]) if len(sys.argv) > 4 else 90.0
    if not shutil.which("exiftool") or not os.path.isdir(corpus):
        print("exiftool or the corpus is missing")
        return 77
    files = []
    for folder in FOLDERS:
        path = os.path.join(corpus, folder)
        if os.path.isdir(path):
            files += sorted(os.path.join(path, f) for f in os.listdir(path) if f.lower().endswith(EXTENSIONS))
    ours = {r["SourceFile"]: r for r in json.loads(
        subprocess.run([tool, "--tags", "--json", *files], capture_output=True, text=True).stdout)}
    focus = {r["SourceFile"]: r for r in json.loads(
        subprocess.run([tool, "--focus", "--json", *files], capture_output=True, text=True).stdout)}
    theirs = json.loads(subprocess.run(["exiftool", "-j", "-G1", "-n", *files], capture_output=True,
                                       text=True).stdout)
    compared = agreed = compared_all = agreed_all = 0
    places = placed = 0
    for other in theirs:
        name = other["SourceFile"]
        mine = ours.get(name, {})
        for key, value in other.items():
            group, _, tag = key.partition(":")
            if group not in MAKERS or tag not in mine.get(group, {}):
                continue
            ok = same(mine[group][tag], value)
            compared_all += 1
            agreed_all += ok
            if ITEM.search(tag):
                compared += 1
                agreed += ok
                if not ok:
                    print(f"{os.path.basename(name)} {key}: {mine[group][tag]!r} / exiftool {value!r}")
        centres = expected_centres(other)
        # A place outside the picture (a picture made smaller since, its note as the camera wrote
        # it) is no place on it.
        if centres and all(0 <= x <= 1 and 0 <= y <= 1 for x, y in centres):
            places += 1
            areas = focus.get(name, {}).get("Areas", [])
            got = [(a["X"] + a["W"] / 2, a["Y"] + a["H"] / 2) for a in areas]
            if all(any(abs(gx - x) <= 0.03 and abs(gy - y) <= 0.03 for gx, gy in got) for x, y in centres):
                placed += 1
            else:
                print(f"{os.path.basename(name)} focus: {got} / exiftool's tags {centres}")
    share = 100.0 * agreed / compared if compared else 0.0
    share_all = 100.0 * agreed_all / compared_all if compared_all else 0.0
    focus_share = 100.0 * placed / places if places else 100.0
    print(f"lens, focus and AF tags: {agreed} of {compared} values agree ({share:.2f} %); "
          f"all maker-note tags: {agreed_all} of {compared_all} ({share_all:.2f} %) over {len(files)} files")
    print(f"focus areas: {placed} of {places} files with a focus record placed within 3 % ({focus_share:.1f} %)")
    return 0 if compared and share >= minimum_tags and focus_share >= minimum_focus else 1


if __name__ == "__main__":
    sys.exit(main())
