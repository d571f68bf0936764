#!/usr/bin/env python3
"""tarvelo-exif --exposure on pictures whose shares are known, made here: JPEGs with bands at 255
and at 0 (whole 16-pixel blocks, at quality 100, so that the codec keeps them), one with a single
channel clipped, one tagged with a colour profile (the figures are the stored values'), and DNG
files whose sensor values are at the camera's white and black levels. Each share within 0.2 %.

    exposure-of-known-pictures.py TARVELO_EXIF MAKE_RAW_FIXTURE
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

tool, fixture = sys.argv[1], sys.argv[2]
for peer in ("convert",):
    if shutil.which(peer) is None:
        print(f"skipped: {peer} missing")
        sys.exit(77)

work = tempfile.mkdtemp()
failures = []


def jpeg(name, bands, extra=()):
    """A 320 x 320 JPEG of horizontal bands (rows, colour) from the top, the rest grey."""
    path = os.path.join(work, name)
    draws, y = [], 0
    for rows, colour in bands:
        draws += ["-fill", colour, "-draw", f"rectangle 0,{y} 319,{y + rows - 1}"]
        y += rows
    subprocess.run(["convert", "-size", "320x320", "xc:rgb(128,128,128)", *draws, "-quality", "100",
                    "-sampling-factor", "1x1", *extra, path], check=True)
    return path


def dng(name, over, under, white):
    path = os.path.join(work, name)
    subprocess.run([sys.executable, fixture, path, "--raw", "400x400", "--over", str(over), "--under", str(under),
                    "--white", str(white), "--sensor", "3000,6000,3000", "--preview", "200x200"], check=True)
    return path


def exposure(path):
    out = subprocess.run([tool, "--exposure", "--json", path], capture_output=True, text=True)
    if out.returncode != 0:
        failures.append(f"{os.path.basename(path)}: exit {out.returncode}: {out.stderr.strip()}")
        return None
    return json.loads(out.stdout)[0]


def check(what, record, source, over, under):
    if record is None:
        return
    got = {"Source": record.get("Source")}
    bad = record.get("Source") != source
    for key, want in (("Over", over), ("Under", under)):
        for channel, value in want.items():
            have = record[key][channel]
            got[f"{key}.{channel}"] = have
            bad |= abs(have - value) > 0.2
    hist = record.get("Histogram", {})
    bad |= any(len(hist.get(c, [])) != 256 or sum(hist[c]) != record["Pixels"] for c in ("Red", "Green", "Blue", "Luminance"))
    print(("FAILED: " if bad else "ok: ") + what + ": " + json.dumps(got))
    if bad:
        failures.append(what)


ten, five = 32, 16  # rows of 320: 10 % and 5 %
check("10 % at 255 and 5 % at 0",
      exposure(jpeg("bands.jpg", [(ten, "white"), (five, "black")])), "picture",
      {"Red": 10, "Green": 10, "Blue": 10, "Any": 10, "All": 10}, {"Red": 5, "Green": 5, "Blue": 5, "Any": 5, "All": 5})
check("the red channel alone at its top",
      exposure(jpeg("red.jpg", [(ten, "rgb(255,96,96)")])), "picture",
      {"Red": 10, "Green": 0, "Blue": 0, "Any": 10, "All": 0}, {"Any": 0, "All": 0})
# An Adobe RGB profile where the machine has one (ImageMagick's ghostscript brings it).
profiles = ["/usr/share/color/icc/ghostscript/a98.icc", "/usr/share/color/icc/colord/AdobeRGB1998.icc"]
profile = next((p for p in profiles if os.path.exists(p)), None)
if profile is None:
    print("note: no Adobe RGB profile here, the tagged picture is not made")
else:
    check("a picture tagged with a colour profile: its stored values",
          exposure(jpeg("tagged.jpg", [(ten, "white"), (five, "black")], ["-profile", profile])), "picture",
          {"Any": 10, "All": 10}, {"Any": 5, "All": 5})
check("a DNG, 10 % of its cells at the white level and 5 % at the black level",
      exposure(dng("clipped.dng", 0.10, 0.05, 65535)), "RAW",
      {"Red": 10, "Green": 10, "Blue": 10, "Any": 10, "All": 10}, {"Any": 5, "All": 5})
check("a 14-bit DNG, its white level 16383, 20 % over",
      exposure(dng("fourteen.dng", 0.20, 0, 16383)), "RAW",
      {"Any": 20, "All": 20}, {"Any": 0, "All": 0})
# Not a kind the exposure reads: a message and exit 1, no figures.
png = os.path.join(work, "p.png")
subprocess.run(["convert", "-size", "8x8", "xc:white", png], check=True)
out = subprocess.run([tool, "--exposure", png], capture_output=True, text=True)
if out.returncode != 1 or "JPEG and RAW" not in out.stderr or out.stdout:
    failures.append(f"a PNG: exit {out.returncode}, {out.stderr.strip()!r}")
else:
    print("ok: a PNG is refused with a message")

shutil.rmtree(work)
if failures:
    print("FAILED:", "; ".join(failures))
    sys.exit(1)
