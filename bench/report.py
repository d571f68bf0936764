#!/usr/bin/python3
"""Turns the results of bench/run.sh into docs/performance.md and a chart of the ratios."""
import json
import os
import platform
import re
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

work, md_path, png_path = sys.argv[1:4]


def gbench(name):
    data = json.load(open(os.path.join(work, name)))
    return {b["name"]: b for b in data["benchmarks"]}


def hyper(name):
    return {r["command"]: r["median"] for r in json.load(open(os.path.join(work, name)))["results"]}


summary = gbench("summary.json")
per_file = {k: 1e6 / v["items_per_second"] for k, v in summary.items()}  # µs per file
cli = hyper("cli.json")
thumb = gbench("thumb.json")
thumb_ms = {k: v["real_time"] for k, v in thumb.items()}
thumbcli = hyper("thumbcli.json")
window = open(os.path.join(work, "window.txt")).read().strip().splitlines()
win = {}
win_count = 0
held = {}  # bytes the thumbnails' pictures hold, by run
baseline = None  # (peak, resident) MiB of the window on an empty folder
for line in window:
    m = re.match(r"(.*?): (\d+) pictures .* after (\d+) ms, longest event-loop gap (\d+) ms, "
                 r"peak memory (\d+) MiB, resident (\d+) MiB, pictures held (\d+) bytes", line)
    if m:
        if m.group(1) == "reduced-scale decoding":
            win_count = int(m.group(2))
        win[m.group(1)] = tuple(int(m.group(i)) for i in range(3, 7))
        win_pictures = globals().setdefault("win_pictures", {})
        win_pictures[m.group(1)] = line.split(": ", 1)[1].split(",")[0]
        held[m.group(1)] = int(m.group(7))
    m = re.match(r".*: no pictures, peak memory (\d+) MiB, resident (\d+) MiB", line)
    if m:
        baseline = (int(m.group(1)), int(m.group(2)))

# The viewer's own run: (time to last thumbnail, longest gap, peak, resident).
reduced = win.get("reduced-scale decoding", (0, 0, 0, 0))
# What the thumbnails need: the pictures are 4000 x 3000, so each is held as 100 x 75 at 32 bits.
bitmap_bytes = win_count * 100 * 75 * 4

cpu = subprocess.run(["sh", "-c", "grep -m1 'model name' /proc/cpuinfo | cut -d: -f2"], capture_output=True,
                     text=True).stdout.strip()
FLOOR = "CLI: exiv2 -pa / empty process (the most any tool could reach)"
ratios = {
    "EXIF summary: libexiv2 / Tarvelo": per_file["Libexiv2"] / per_file["Tarvelo"],
    "EXIF summary: libexif / Tarvelo": per_file["Libexif"] / per_file["Tarvelo"],
    "EXIF summary: Tarvelo / read 64 KiB": per_file["Tarvelo"] / per_file["Read64K"],
    "CLI: exiv2 -pa / tarvelo-exif": cli["exiv2 -pa"] / cli["tarvelo-exif"],
    "CLI: exiftool / tarvelo-exif": cli["exiftool -n -j"] / cli["tarvelo-exif"],
    FLOOR: cli["exiv2 -pa"] / cli["empty process"],
    "Thumbnail: full decode / viewer": thumb_ms["FullDecodeThenSmoothScale"] / thumb_ms["ViewerReducedScale"],
    "Thumbnail CLI: tarvelo / vipsthumbnail": thumbcli["tarvelo-exif --thumbnail"] / thumbcli["vipsthumbnail"],
}
if win.get("full-size decoding") and win.get("reduced-scale decoding"):
    ratios["Window: longest gap, full decode / viewer"] = win["full-size decoding"][1] / max(reduced[1], 1)
lines = [
    "# Performance",
    "",
    f"Measured by `bench/run.sh` on {cpu} ({os.cpu_count()} cores), {platform.platform()}. "
    "Every figure stands beside its peer, measured in the same run; absolute times on shared machines drift, "
    "the ratios hold.",
    "",
    "![Ratios](performance.png)",
    "",
    "In the chart, a ratio above 1 means Tarvelo is faster, except the rows Tarvelo / read 64 KiB and "
    "tarvelo / vipsthumbnail, where it is Tarvelo's time over the other's (the goal is to stay under the tick).",
    "",
    "## 1. EXIF summary in one process (50 tagged 2-MP JPEGs, page cache)",
    "",
    "| reader | µs per file |",
    "|---|---|",
]
for k in ("Tarvelo", "Libexiv2", "Libexif", "Read64K"):
    label = {"Read64K": "open + read first 64 KiB, no parsing (the limit)"}.get(k, k)
    lines.append(f"| {label} | {per_file[k]:.1f} |")
lines += ["", f"libexiv2 takes {ratios['EXIF summary: libexiv2 / Tarvelo']:.1f}x Tarvelo's time, libexif "
          f"{ratios['EXIF summary: libexif / Tarvelo']:.1f}x; Tarvelo takes "
          f"{ratios['EXIF summary: Tarvelo / read 64 KiB']:.1f}x the limit.", "",
          "## 2. The command-line tool over the folder (whole processes, hyperfine medians)", "",
          "| command | ms |", "|---|---|"]
for k, v in cli.items():
    label = "a statically linked program that does nothing (the floor)" if k == "empty process" else f"`{k}`"
    lines.append(f"| {label} | {v * 1000:.1f} |")
lines += ["", f"`exiv2 -pa` takes {ratios['CLI: exiv2 -pa / tarvelo-exif']:.1f}x tarvelo-exif's time; "
          f"starting and ending an empty process already takes 1/{ratios[FLOOR]:.1f} of exiv2's, "
          f"so no tool can be more than {ratios[FLOOR]:.1f}x faster than exiv2 here. "
          f"tarvelo-exif's own work is {(cli['tarvelo-exif'] - cli['empty process']) * 1000:.1f} ms "
          f"for the 50 files."]
lines += ["", "## 3. A thumbnail of a 12-megapixel JPEG", "", "| way | ms |", "|---|---|"]
names = {"ViewerReducedScale": "viewer: reduced-scale decode (QImageReader + libjpeg-turbo DCT scaling)",
         "EngineBuildScaledThumbnail": "engine: BuildScaledThumbnail (decode at 1/8, box filter, encode)",
         "FullDecodeThenSmoothScale": "full decode, then smooth scale",
         "TurboJpegEighth": "libjpeg-turbo tjDecompress2 at 1/8 (the limit)"}
for k, v in thumb_ms.items():
    lines.append(f"| {names.get(k, k)} | {v:.1f} |")
for k, v in thumbcli.items():
    lines.append(f"| process: `{k}` | {v * 1000:.1f} |")
lines += ["", f"## 4. Listing folders in the real window", "",
          "Each first listing starts with an empty shared thumbnail cache (and writes it); \"cache warm\" lists "
          "the first folder again. \"embedded thumbnails\" has a 160 x 120 EXIF thumbnail in every file.", "",
          "| run | pictures | time to last thumbnail (ms) | longest event-loop gap (ms) | peak memory (MiB) "
          "| resident after listing (MiB) |",
          "|---|---|---|---|---|---|"]
for k, (t, gap, peak, resident) in win.items():
    lines.append(f"| {k} | {globals().get('win_pictures', {}).get(k, '')} | {t} | {gap} | {peak} | {resident} |")
if baseline:
    lines.append(f"| the same window on an empty folder | | | | {baseline[0]} | {baseline[1]} |")
# What bounds a first listing without embedded thumbnails: the decode itself, on this machine.
scaling_path = os.path.join(work, "scaling.txt")
if os.path.exists(scaling_path):
    scaling, size = {}, None
    for line in open(scaling_path):
        m = re.match(r"threads (\d+) ms-per-picture ([\d.]+)", line.strip())
        if m:
            scaling.setdefault(size, []).append((int(m.group(1)), float(m.group(2))))
        elif line.strip():
            size = line.strip()
    lines += ["", "What bounds a first listing without embedded thumbnails is the reduced-scale decode itself "
              "(bench-decode-scaling: the same decode as the thumbnails', nothing else):", "",
              "| picture | one thread (ms a picture) | every core (ms a picture) | speed-up |", "|---|---|---|---|"]
    for size_, runs in scaling.items():
        if len(runs) == 2:
            (_, one), (n, all_) = runs
            lines.append(f"| {size_} | {one:.1f} | {all_:.1f} ({n} threads) | {one / all_:.2f}x |")
    lines += ["", "The listing cannot take less than the count times the every-core figure; the rest is the "
              "window placing and drawing the thumbnails and writing the shared cache's entries."]
    lines += ["", f"The {win_count} thumbnails need 100 x 75 bitmaps of 32 bits: {bitmap_bytes / 2**20:.1f} MiB; the pictures "
              f"they hold after reduced-scale listing come to {held.get('reduced-scale decoding', 0) / 2**20:.1f} MiB. "
              f"Listing them added {reduced[3] - baseline[1]} MiB to what the window holds on an empty folder "
              f"(resident sizes are whole MiB; only the thumbnails in view and near it are controls, and only "
              f"the bitmaps within a budget of 64 MiB around the view are held, the others made again from the "
              f"shared cache when they come back into view)."]
# 5. One file's read: peak memory and time beside exiv2 (bench/read-memory.sh).
readmem = {}  # (file, reader) -> (size bytes, peak KiB, ms)
readmem_path = os.path.join(work, "readmem.txt")
if os.path.exists(readmem_path):
    for line in open(readmem_path):
        m = re.match(r"(\S+) (\d+) (.+) (\d+) (\d+)$", line.strip())
        if m:
            readmem[(m.group(1), m.group(3))] = (int(m.group(2)), int(m.group(4)), int(m.group(5)))
memory_goal = []
if readmem:
    lines += ["", "## 5. Reading one file: peak memory and time (whole processes, median of 5)", "",
              "The crafted file (1.1 MB) has 5000 directory entries that each ask for a million BYTE values over the "
              "same megabyte; the camera file is a 12-megapixel JPEG tagged by exiftool with a thumbnail. "
              "tarvelo-exif prints every entry (`--entries`), exiv2 every tag (`-pa`).", "",
              "| file | size (MiB) | reader | peak memory (MiB) | time (ms) |", "|---|---|---|---|---|"]
    for (name, reader), (size, kib, ms) in readmem.items():
        lines.append(f"| {name} | {size / 2**20:.2f} | {reader} | {kib / 1024:.1f} | {ms} |")
    for name in ("crafted", "camera"):
        if (name, "tarvelo-exif") in readmem:
            size, kib, _ = readmem[(name, "tarvelo-exif")]
            bound = 16 * 2**20 + 4 * size
            memory_goal.append((f"Reading the {name} file within 16 MiB + 4x its size", kib * 1024 <= bound,
                                f"{kib / 1024:.1f} MiB of {bound / 2**20:.1f} MiB"))

# 6. Showing a large JPEG: time and peak memory beside vips (bench/show-picture.sh).
show = {}  # (picture, view, way) -> (peak KiB, ms)
show_path = os.path.join(work, "show.txt")
if os.path.exists(show_path):
    for line in open(show_path):
        m = re.match(r"(\S+) (\S+) (.+) (\d+) (\d+)$", line.strip())
        if m:
            show[(m.group(1), m.group(2), m.group(3))] = (int(m.group(4)), int(m.group(5)))
if show:
    lines += ["", "## 6. Showing a large JPEG in a 1000 x 700 pane (whole processes, median of 5)", "",
              "The pictures are baseline JPEGs of 8000 x 6000 and 16320 x 12240 made row by row "
              "(bench-make-large-jpeg). Tarvelo loads the picture as the pane does (held reduced within "
              "16 MP by DCT scaling) and draws it fitted, or at 100 % about the centre (that part decoded from the "
              "file). vipsthumbnail makes the same fitted size; `vips extract_area` cuts the same centre.", "",
              "| picture | view | way | peak memory (MiB) | time (ms) |", "|---|---|---|---|---|"]
    for (picture, view, way), (kib, ms) in show.items():
        lines.append(f"| {picture} | {view} | {way} | {kib / 1024:.1f} | {ms} |")
    for picture in ("48mp", "200mp"):
        for view in ("fitted", "centre"):
            if (picture, view, "tarvelo") in show:
                kib = show[(picture, view, "tarvelo")][0]
                memory_goal.append((f"Showing the {picture} JPEG {view} within 400 MB", kib * 1024 <= 400 * 10**6,
                                    f"{kib / 1024:.1f} MiB"))
        fitted_peer = show.get((picture, "fitted", "vipsthumbnail"))
        if fitted_peer and (picture, "fitted", "tarvelo") in show:
            ratios[f"Show {picture} fitted: tarvelo / vipsthumbnail"] = show[(picture, "fitted", "tarvelo")][1] / fitted_peer[1]

# 7. tarvelo-exif -r over 10,000 files beside exiftool and exiv2 (bench/cli-recursive.sh).
recursive_goal = []
if os.path.exists(os.path.join(work, "recursive.json")):
    rec = hyper("recursive.json")
    lines += ["", "## 7. The command-line tool over a tree of 10,000 files (hyperfine medians)", "",
              "| command | s |", "|---|---|"]
    for k, v in rec.items():
        lines.append(f"| `{k}` | {v:.2f} |")
    ours = rec.get("tarvelo-exif -r --json")
    if ours:
        for peer, goal in (("exiftool -r -j -n", 20), ("exiv2 -pa", 5)):
            if peer in rec:
                ratios[f"-r over 10,000 files: {peer} / tarvelo-exif"] = rec[peer] / ours
                recursive_goal.append((f"`tarvelo-exif -r --json` at least {goal}x faster than `{peer}`",
                                       rec[peer] / ours >= goal, f"{rec[peer] / ours:.1f}x"))

# 10. Every tag by its name over the corpus's camera files (bench/cli-tags.sh), beside exiftool
# and exiv2; placed after section 9 below.
tags_lines = []
if os.path.exists(os.path.join(work, "tags.json")):
    tags = hyper("tags.json")
    tags_lines += ["", "## 10. Every tag by its name over real camera files (hyperfine medians)", "",
                   "The camera files of ../shared/corpus/cameras (88 JPEGs from some 40 makers): "
                   "`tarvelo-exif --tags --json` beside the output it is shaped like "
                   "(`exiftool -j -g1 -n`) and `exiv2 -pa`.", "",
                   "| command | ms |", "|---|---|"]
    for k, v in tags.items():
        tags_lines.append(f"| `{k}` | {v * 1000:.1f} |")
    ours = next((v for k, v in tags.items() if k.startswith("tarvelo-exif")), None)
    if ours:
        for peer in ("exiftool -j -g1 -n -r", "exiv2 -pa"):
            if peer in tags:
                ratios[f"--tags --json over the camera files: {peer} / tarvelo-exif"] = tags[peer] / ours

# 8. The next picture, key press to pixels in real windows (bench/next-picture.sh).
browsing_goal = []
next_path = os.path.join(work, "next.txt")
if os.path.exists(next_path):
    nxt = dict(line.split("=", 1) for line in open(next_path).read().split("\n") if "=" in line)
    viewers = ["tarvelo", "qimgv", "geeqie", "feh", "nsxiv"]

    def figure(key):
        value = nxt.get(key, "n/a")
        return None if value == "n/a" else float(value)

    def shown(value):
        return "n/a" if value is None else f"{value:.1f}"

    lines += ["", "## 8. The next picture: key press to pixels on the screen (real windows under Xvfb)", "",
              "Six 24-megapixel JPEGs (6000 x 4000, camera-like noise); the window at 1000 x 700; XTest presses "
              "the key and one pixel of the picture is polled every 0.5 ms. Medians of five, in ms; a start is "
              "measured until the picture shows anywhere on the screen (a row of the screen with 150 pixels of its "
              "colour, rows every 50 pixels polled every millisecond), as each viewer places its window itself.", "",
              "| viewer | next, keys 1 s apart | next, keys 0.1 s apart | start with a file → first picture |",
              "|---|---|---|---|"]
    for v in viewers:
        lines.append(f"| {v} | {shown(figure(f'next1000.{v}'))} | {shown(figure(f'next100.{v}'))} | "
                     f"{shown(figure(f'start.{v}'))} |")
    first, browsing = figure("peak.tarvelo.first"), figure("peak.tarvelo.browsing")
    if first is not None and browsing is not None:
        lines += ["", f"Tarvelo's peak memory: {first:.0f} MiB showing the first picture, {browsing:.0f} MiB after "
                  "browsing the six."]
    ours1, ours100, start = figure("next1000.tarvelo"), figure("next100.tarvelo"), figure("start.tarvelo")
    peers1 = [figure(f"next1000.{v}") for v in ("qimgv", "geeqie")]
    starts = [x for x in (figure(f"start.{v}") for v in viewers[1:]) if x is not None]
    if ours1 is not None:
        browsing_goal.append(("Next picture, keys a second apart: at most 16.7 ms, and no slower than qimgv and geeqie",
                              ours1 <= 16.7 and all(p is None or ours1 <= p for p in peers1), f"{ours1:.1f} ms"))
    if ours100 is not None:
        browsing_goal.append(("Next picture, keys 0.1 s apart: at most 50 ms", ours100 <= 50, f"{ours100:.1f} ms"))
    if start is not None:
        browsing_goal.append(("Start with a file to its first picture: at most 250 ms, and the quickest measured",
                              start <= 250 and all(start <= x for x in starts), f"{start:.0f} ms"))
    if first is not None and browsing is not None:
        browsing_goal.append(("Browsing 24-MP pictures: at most 256 MiB above showing one", browsing - first <= 256,
                              f"{browsing - first:.0f} MiB above"))
    # A folder of thousands ordered by date taken (bench/date-sort.sh).
    sort_path = os.path.join(work, "sort.txt")
    if os.path.exists(sort_path):
        srt = dict(line.split("=", 1) for line in open(sort_path).read().split("\n") if "=" in line)
        by_name, by_date, count = float(srt["sort.name"]), float(srt["sort.dateTaken"]), int(srt["sort.count"])
        lines += ["", f"A folder of {count:,} pictures of 2 MP listed by date taken (every picture's EXIF dates read, "
                  "then the list placed in that order): its first thumbnail placed {:.0f} ms after the window was "
                  "made, against {:.0f} ms by name; the order costs {:.0f} ms. First in date order: {}.".format(
                      by_date, by_name, by_date - by_name, srt["sort.dateTaken.first"].strip())]
        browsing_goal.append((f"A folder of {count:,} pictures sorted by date taken: at most 1 s after it is listed",
                              by_date - by_name <= 1000, f"{by_date - by_name:.0f} ms"))
    # Its own chart: each viewer's two next-picture medians.
    fig2, ax2 = plt.subplots(figsize=(7, 3))
    names = [v for v in viewers if figure(f"next1000.{v}") is not None or figure(f"next100.{v}") is not None]
    for k, (key, label) in enumerate((("next1000", "keys 1 s apart"), ("next100", "keys 0.1 s apart"))):
        values = [figure(f"{key}.{v}") or 0 for v in names]
        ax2.barh([i + k * 0.4 for i in range(len(names))], values, height=0.4, label=label)
    ax2.set_yticks([i + 0.2 for i in range(len(names))])
    ax2.set_yticklabels(names)
    ax2.invert_yaxis()
    ax2.set_xlabel("key press to pixels, ms (median)")
    ax2.axvline(16.7, color="#c0392b", linewidth=1)
    ax2.legend(loc="lower right")
    fig2.tight_layout()
    fig2.savefig(os.path.join(os.path.dirname(png_path), "next-picture.png"), dpi=100)
    lines += ["", "![Key press to pixels, the next picture](next-picture.png)"]

# 9. Colour management (bench-colour beside jpgicc).
colour_goal = []
colour_path = os.path.join(work, "colour.txt")
if os.path.exists(colour_path):
    col = dict(line.split("=", 1) for line in open(colour_path).read().split("\n") if "=" in line)
    plain, tagged, alone = float(col["plain"]), float(col["tagged"]), float(col["convert"])
    lines += ["", "## 9. Colour management: a 24-megapixel JPEG shown in a 1000 x 700 pane (medians of 15)", "",
              f"The picture decoded as the pane decodes it (held at {col['held'].strip()}), without a profile and with "
              "an Adobe RGB (1998) one converted to sRGB row by row as it is decoded; and the conversion alone on the "
              "held picture. jpgicc (lcms2's own tool) converts the whole file.", "",
              "| way | ms |", "|---|---|",
              f"| decode, no profile | {plain:.1f} |", f"| decode and convert, Adobe RGB | {tagged:.1f} |",
              f"| the conversion alone | {alone:.1f} |"]
    peer_path = os.path.join(work, "colour-peer.json")
    if os.path.exists(peer_path):
        peer = json.load(open(peer_path))["results"][0]["median"] * 1000
        lines.append(f"| jpgicc, the whole file | {peer:.0f} |")
    share = max(tagged - plain, alone) / plain
    colour_goal.append(("Colour conversion: at most a tenth of showing a 24-MP JPEG", share <= 0.1,
                        f"{share * 100:.1f} % ({max(tagged - plain, alone):.1f} of {plain:.1f} ms)"))

lines += tags_lines
lines += ["", "## Ratios", "", "| ratio | value |", "|---|---|"]
for k, v in ratios.items():
    lines.append(f"| {k} | {v:.2f} |")
# The goals, each with what this run measured.
checks = [
    ("Summary at least 5x faster than libexiv2", ratios["EXIF summary: libexiv2 / Tarvelo"] >= 5,
     f"{ratios['EXIF summary: libexiv2 / Tarvelo']:.2f}x"),
    ("Summary within 3x of the limit", ratios["EXIF summary: Tarvelo / read 64 KiB"] <= 3,
     f"{ratios['EXIF summary: Tarvelo / read 64 KiB']:.2f}x"),
    ("Command-line tool at least 10x faster than `exiv2 -pa`", ratios["CLI: exiv2 -pa / tarvelo-exif"] >= 10,
     f"{ratios['CLI: exiv2 -pa / tarvelo-exif']:.2f}x (an empty process: {ratios[FLOOR]:.2f}x)"),
    ("Thumbnail at least 5x faster than the full decode", ratios["Thumbnail: full decode / viewer"] >= 5,
     f"{ratios['Thumbnail: full decode / viewer']:.2f}x"),
    ("Thumbnail no slower than 1.5x `vipsthumbnail`", ratios["Thumbnail CLI: tarvelo / vipsthumbnail"] <= 1.5,
     f"{ratios['Thumbnail CLI: tarvelo / vipsthumbnail']:.2f}x"),
    ("Window: longest event-loop gap under 50 ms", 0 < reduced[1] < 50, f"{reduced[1]} ms"),
]
if held.get("reduced-scale decoding"):
    checks.append(("Window: the thumbnails hold no more than their bitmaps need",
                   held["reduced-scale decoding"] <= bitmap_bytes,
                   f"{held['reduced-scale decoding']} bytes held, {bitmap_bytes} needed"))
checks += memory_goal
# Listing goals: each with its run's figure.
listing_goals = [("embedded thumbnails", "first listing of the folder with embedded thumbnails within 1.0 s", 1000),
                 ("reduced-scale decoding", "first listing without embedded thumbnails within 4.0 s", 4000),
                 ("cache warm", "the same folder again, cache warm, within 0.4 s", 400),
                 ("small pictures", "first listing of the 2-MP folder within 10 s", 10000)]
for label, goal, limit in listing_goals:
    if label in win:
        checks.append((f"Window: {goal}", win[label][0] <= limit, f"{win[label][0]} ms"))
        checks.append((f"Window ({label}): longest event-loop gap under 50 ms", 0 < win[label][1] < 50, f"{win[label][1]} ms"))
# A folder of ten thousand: the event loop keeps its turns and the window stays small.
for label in [k for k in win if k.startswith("a folder of ")]:
    checks.append((f"Window: {label} pictures lists with the event loop never waiting 50 ms", 0 < win[label][1] < 50,
                   f"{win[label][1]} ms"))
    checks.append((f"Window: {label} pictures, under 400 MiB (peak)", win[label][2] < 400, f"{win[label][2]} MiB"))
checks += recursive_goal
checks += browsing_goal
checks += colour_goal
lines += ["", "## Goals", "", "| goal | this run | met |", "|---|---|---|"]
for goal, met, figure in checks:
    lines.append(f"| {goal} | {figure} | {'yes' if met else 'no'} |")
open(md_path, "w").write("\n".join(lines) + "\n")

# The chart: every ratio on a log scale (they span from below 1 to tens), with its value, and the
# goal as a tick where the issue set one.
goals = {"EXIF summary: libexiv2 / Tarvelo": 5, "EXIF summary: Tarvelo / read 64 KiB": 3,
         "CLI: exiv2 -pa / tarvelo-exif": 10, "Thumbnail: full decode / viewer": 5,
         "Thumbnail CLI: tarvelo / vipsthumbnail": 1.5}
names_ = list(ratios.keys())
values = list(ratios.values())
fig, ax = plt.subplots(figsize=(10, 0.45 * len(names_) + 1.2))
bars = ax.barh(names_, values, color="#6f8aa6")
ax.set_xscale("log")
ax.axvline(1, color="#23303d", linewidth=0.8)
for bar, value in zip(bars, values):
    ax.text(value * 1.05, bar.get_y() + bar.get_height() / 2, f"{value:.2f}", va="center", fontsize=8)
for i, name in enumerate(names_):
    if name in goals:
        ax.plot([goals[name]], [i], marker="|", markersize=16, color="#c0392b")
ax.set_xlim(0.1, max(values) * 3)
ax.invert_yaxis()
ax.set_xlabel("ratio, log scale; red tick: the goal")
fig.tight_layout()
fig.savefig(png_path, dpi=100)
