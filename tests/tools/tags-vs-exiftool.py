#!/usr/bin/env python3
"""tarvelo-exif --tags --json beside exiftool -j -g1 -n over a folder of camera files: every value
both show under the same group and name is compared (numbers within a relative 1e-9, texts
exactly). Prints the differences and the share that agrees; exits 1 when it is below the bound
(99 % unless given), 77 when exiftool or the folder is missing.

    tags-vs-exiftool.py TARVELO_EXIF FOLDER [MINIMUM_PERCENT]
"""
import json
import os
import shutil
import subprocess
import sys

GROUPS = ("IFD0", "ExifIFD", "GPS", "InteropIFD", "IFD1")


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return a == b or abs(a - b) <= 1e-9 * max(abs(a), abs(b))
    return str(a) == str(b)


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    minimum = float(sys.argv[3]) if len(sys.argv) > 3 else 99.0
    if not shutil.which("exiftool") or not os.path.isdir(folder):
        print("exiftool or the folder is missing")
        return 77
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.lower().endswith((".jpg", ".jpeg")))
    ours = json.loads(subprocess.run([tool, "--tags", "--json", *files], capture_output=True, text=True).stdout)
    theirs = json.loads(
        subprocess.run(["exiftool", "-j", "-g1", "-n", *files], capture_output=True, text=True).stdout
    )
    theirs = {r["SourceFile"]: r for r in theirs}
    compared = agreed = 0
    for record in ours:
        other = theirs.get(record["SourceFile"], {})
        for group in GROUPS:
            mine, their = record.get(group, {}), other.get(group, {})
            for name, value in mine.items():
                if name not in their:
                    continue
                compared += 1
                if same(value, their[name]):
                    agreed += 1
                else:
                    print(f"{os.path.basename(record['SourceFile'])} {group}:{name}: {value!r} / exiftool {their[name]!r}")
    share = 100.0 * agreed / compared if compared else 0.0
    print(f"{agreed} of {compared} values agree ({share:.2f} %) over {len(files)} files")
    return 0 if share >= minimum else 1


if __name__ == "__main__":
    sys.exit(main())
