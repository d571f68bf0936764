#!/usr/bin/env python3
"""Writes a small real DNG: sensor data LibRaw develops (an RGGB mosaic of one colour) and a JPEG
preview of another colour, so that what is on screen tells which of the two is shown.

    make-raw-fixture.py OUT.dng [--raw WxH] [--preview WxH|none] [--orientation N]
                        [--sensor R,G,B] [--preview-colour NAME] [--preview-file JPEG]
                        [--white N] [--over SHARE] [--under SHARE]
                        [--small-preview WxH] [--small-colour NAME] [--camera-layout]
                        [--cut large|small]

The sensor's colour is given per channel (0-65535); the preview is made by ImageMagick's convert,
or is the JPEG given (its size read by identify), as a camera-sized preview for the benchmarks.
With --over and --under the first rows (that share of them, in whole cells) are at the white
level (--white, 65535 unless given) and the next ones at the black level 0: known clipped shares.
--small-preview adds a second, smaller JPEG (of --small-colour, blue unless given) in a SubIFD;
--camera-layout puts the directories first, then the small preview, the large one and the
sensor data, as cameras do, so that a file cut short loses the large preview and keeps the small.
--cut large ends the file halfway through the large preview (a card read that stopped there),
--cut small halfway through the small one: nothing of the file's pictures is whole.
EXIF: Make "Tarvelo", Model "Fixture DNG", ExposureTime 1/200, FNumber 5.6, ISO 400.
"""
import argparse
import os
import struct
import subprocess
import tempfile

BYTE, ASCII, SHORT, LONG, RATIONAL, SRATIONAL = 1, 2, 3, 4, 5, 10


class Tiff:
    def __init__(self, directories_first=False):
        self.out = bytearray(b"II*\0\0\0\0\0")
        # As cameras lay a file out: the directories in a space at its start, the pictures after
        # them, so that a file cut short keeps its directories.
        self.reserved = 16384 if directories_first else 0
        self.cursor = 8
        self.out += b"\0" * self.reserved

    def blob(self, data):
        """Appends bytes (word-aligned) and gives their offset."""
        if len(self.out) & 1:
            self.out += b"\0"
        at = len(self.out)
        self.out += data
        return at

    def directory(self, entries):
        """Appends a directory of (tag, type, values) and gives its offset; values laid out after."""
        packed = []
        for tag, typ, values in sorted(entries):
            if typ == ASCII:
                raw, count = values.encode() + b"\0", len(values) + 1
            elif typ in (RATIONAL, SRATIONAL):
                fmt = "<ii" if typ == SRATIONAL else "<II"
                raw, count = b"".join(struct.pack(fmt, n, d) for n, d in values), len(values)
            else:
                fmt = {BYTE: "<B", SHORT: "<H", LONG: "<I"}[typ]
                raw, count = b"".join(struct.pack(fmt, v) for v in values), len(values)
            packed.append((tag, typ, count, raw))
        at = len(self.out) + (len(self.out) & 1) if not self.reserved else self.cursor
        size = 2 + 12 * len(packed) + 4
        data_at = at + size
        table, data = bytearray(struct.pack("<H", len(packed))), bytearray()
        for tag, typ, count, raw in packed:
            if len(raw) <= 4:
                field = raw.ljust(4, b"\0")
            else:
                field = struct.pack("<I", data_at + len(data))
                data += raw + b"\0" * (len(raw) & 1)
            table += struct.pack("<HHI", tag, typ, count) + field
        written = table + struct.pack("<I", 0) + data
        if self.reserved:
            assert at + len(written) <= 8 + self.reserved, "the directories overflow their space"
            self.out[at:at + len(written)] = written
            self.cursor = at + len(written) + (len(written) & 1)
        else:
            if len(self.out) & 1:
                self.out += b"\0"
            self.out += written
        return at


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--raw", default="1200x800")
    ap.add_argument("--preview", default="300x200")
    ap.add_argument("--orientation", type=int, default=1)
    ap.add_argument("--sensor", default="6000,40000,6000")  # green
    ap.add_argument("--preview-colour", default="red")
    ap.add_argument("--preview-file")
    ap.add_argument("--white", type=int, default=65535)
    ap.add_argument("--over", type=float, default=0)
    ap.add_argument("--under", type=float, default=0)
    ap.add_argument("--small-preview")
    ap.add_argument("--small-colour", default="blue")
    ap.add_argument("--camera-layout", action="store_true")
    ap.add_argument("--cut", choices=["large", "small"])
    a = ap.parse_args()
    rw, rh = (int(v) for v in a.raw.split("x"))
    r, g, b = (int(v) for v in a.sensor.split(","))

    t = Tiff(a.camera_layout)

    def picture(size, colour):
        w, h = (int(v) for v in size.split("x"))
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "p.jpg")
            subprocess.run(["convert", "-size", f"{w}x{h}", f"xc:{colour}", "-quality", "90", path], check=True)
            return w, h, open(path, "rb").read()

    small = []
    if a.small_preview:
        sw, sh, sjpeg = picture(a.small_preview, a.small_colour)
        sjpeg_at = t.blob(sjpeg)
        cut_small = sjpeg_at + len(sjpeg) // 2
        small = [(0x00FE, LONG, [1]), (0x0100, LONG, [sw]), (0x0101, LONG, [sh]), (0x0102, SHORT, [8, 8, 8]),
                 (0x0103, SHORT, [7]), (0x0106, SHORT, [6]), (0x0111, LONG, [sjpeg_at]), (0x0115, SHORT, [3]),
                 (0x0116, LONG, [sh]), (0x0117, LONG, [len(sjpeg)])]
    # The mosaic: RGGB cells.
    row_rg = struct.pack("<HH", r, g) * (rw // 2)
    row_gb = struct.pack("<HH", g, b) * (rw // 2)
    cells = rh // 2
    over_cells, under_cells = round(cells * a.over), round(cells * a.under)
    white_rows = struct.pack("<H", a.white) * (rw * 2)
    black_rows = struct.pack("<H", 0) * (rw * 2)
    mosaic = white_rows * over_cells + black_rows * under_cells + (row_rg + row_gb) * (cells - over_cells - under_cells)
    preview = []
    if a.preview_file:
        size = subprocess.run(["identify", "-format", "%w %h", a.preview_file], capture_output=True, text=True,
                              check=True).stdout.split()
        a.preview = f"{size[0]}x{size[1]}"
    if a.preview != "none":
        pw, ph = (int(v) for v in a.preview.split("x"))
        if a.preview_file:
            jpeg = open(a.preview_file, "rb").read()
        else:
            with tempfile.TemporaryDirectory() as tmp:
                path = os.path.join(tmp, "p.jpg")
                subprocess.run(["convert", "-size", f"{pw}x{ph}", f"xc:{a.preview_colour}", "-quality", "90", path],
                               check=True)
                jpeg = open(path, "rb").read()
        jpeg_at = t.blob(jpeg)
        cut_large = jpeg_at + len(jpeg) // 2
        preview = [(0x0100, LONG, [pw]), (0x0101, LONG, [ph]), (0x0102, SHORT, [8, 8, 8]), (0x0103, SHORT, [7]),
                   (0x0106, SHORT, [6]), (0x0111, LONG, [jpeg_at]), (0x0115, SHORT, [3]), (0x0116, LONG, [ph]),
                   (0x0117, LONG, [len(jpeg)])]
    mosaic_at = t.blob(mosaic)
    raw_ifd = t.directory([
        (0x00FE, LONG, [0]), (0x0100, LONG, [rw]), (0x0101, LONG, [rh]), (0x0102, SHORT, [16]),
        (0x0103, SHORT, [1]), (0x0106, SHORT, [32803]), (0x0111, LONG, [mosaic_at]), (0x0115, SHORT, [1]),
        (0x0116, LONG, [rh]), (0x0117, LONG, [len(mosaic)]), (0x011C, SHORT, [1]),
        (0x828D, SHORT, [2, 2]), (0x828E, BYTE, [0, 1, 1, 2]), (0xC61D, LONG, [a.white]), (0xC61A, LONG, [0]),
    ])
    exif_ifd = t.directory([
        (0x829A, RATIONAL, [(1, 200)]), (0x829D, RATIONAL, [(56, 10)]), (0x8827, SHORT, [400]),
        (0x9003, ASCII, "2026:12:16 10:00:00"), (0x920A, RATIONAL, [(50, 1)]),
    ])
    small_ifd = [t.directory(small)] if small else []
    sub_ifds = [raw_ifd] + small_ifd
    ifd0 = t.directory(preview + [(0x014A, LONG, sub_ifds),
        (0x00FE, LONG, [1]), (0x010F, ASCII, "Tarvelo"), (0x0110, ASCII, "Fixture DNG"),
        (0x0112, SHORT, [a.orientation]), (0x8769, LONG, [exif_ifd]),
        (0xC612, BYTE, [1, 4, 0, 0]), (0xC613, BYTE, [1, 1, 0, 0]), (0xC614, ASCII, "Tarvelo Fixture DNG"),
        (0xC621, SRATIONAL, [(10000, 10000), (0, 10000), (0, 10000), (0, 10000), (10000, 10000), (0, 10000),
                              (0, 10000), (0, 10000), (10000, 10000)]),
        (0xC65A, SHORT, [21]), (0xC628, RATIONAL, [(1, 1), (1, 1), (1, 1)]),
    ])
    t.out[4:8] = struct.pack("<I", ifd0)
    if a.cut == "large":
        t.out = t.out[:cut_large]
    elif a.cut == "small":
        t.out = t.out[:cut_small]
    with open(a.out, "wb") as f:
        f.write(t.out)


if __name__ == "__main__":
    main()
