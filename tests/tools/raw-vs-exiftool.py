#!/usr/bin/env python3
"""The EXIF of RAW files: tarvelo-exif --tags --json beside exiftool -j -n on the fields a
photographer reads (Make, Model, ExposureTime, FNumber, ISO, DateTimeOriginal, FocalLength), and
the summary rows that show them (tarvelo-exif --json) beside the same values.

Files of every container are made here, small and with their pixels left out, as cameras lay
them out (CR2, NEF, ARW, PEF, DNG: TIFF; ORF: TIFF with "RO"; RW2: TIFF with 0x55 and the EXIF in
its embedded JPEG; RAF: a header and an embedded JPEG; CR3: Canon's CMT boxes; MRW: its TTW
block); real ones from the folders given are compared too. Exits 1 on any difference or a file
that shows none of the fields, 77 when exiftool is missing.

    raw-vs-exiftool.py TARVELO_EXIF WORK_FOLDER [FOLDER...]
"""
import json
import os
import shutil
import struct
import subprocess
import sys

FIELDS = ("Make", "Model", "ExposureTime", "FNumber", "ISO", "DateTimeOriginal", "FocalLength")
RAW_EXTENSIONS = (".cr2", ".cr3", ".nef", ".nrw", ".arw", ".sr2", ".dng", ".orf", ".rw2", ".raf",
                  ".pef", ".srw", ".iiq", ".3fr", ".mrw")

ASCII, SHORT, LONG, RATIONAL, UNDEFINED = 2, 3, 4, 5, 7


def tiff(ifd0, exif, big=False, magic=42, first=8, head_extra=b""):
    """A TIFF block: header (with `head_extra` after it, IFD0 at `first`), IFD0, Exif directory.
    Entries are (tag, type, value): value a str (ASCII), int(s) or (num, den) pairs or bytes."""
    e = ">" if big else "<"
    out = bytearray((b"MM" if big else b"II") + struct.pack(e + "HI", magic, first) + head_extra)
    out += b"\0" * (first - len(out))

    def encode(typ, value):
        if typ == ASCII:
            return value.encode() + b"\0", len(value) + 1
        if typ == UNDEFINED:
            return bytes(value), len(value)
        values = value if isinstance(value, list) else [value]
        if typ == RATIONAL:
            return b"".join(struct.pack(e + "II", n, d) for n, d in values), len(values)
        fmt = {SHORT: "H", LONG: "I"}[typ]
        return b"".join(struct.pack(e + fmt, v) for v in values), len(values)

    def directory(entries, at, pointer_fixups):
        entries = sorted(entries)
        data_at = at + 2 + 12 * len(entries) + 4
        table, data = bytearray(struct.pack(e + "H", len(entries))), bytearray()
        for tag, typ, value in entries:
            raw, count = encode(typ, value)
            if len(raw) <= 4:
                field = raw + b"\0" * (4 - len(raw))
            else:
                field = struct.pack(e + "I", data_at + len(data))
                data += raw + b"\0" * (len(raw) & 1)
            if tag == 0x8769:
                pointer_fixups.append(len(out) + len(table) + 8)
            table += struct.pack(e + "HHI", tag, typ, count) + field
        return table + struct.pack(e + "I", 0) + data

    fixups = []
    ifd0 = ifd0 + [(0x8769, LONG, 0)]
    block0 = directory(ifd0, len(out), fixups)
    out += block0
    exif_at = len(out)
    out += directory(exif, exif_at, [])
    for at in fixups:
        out[at:at + 4] = struct.pack(e + "I", exif_at)
    return bytes(out)


def camera(make, model, t=(1, 250), f=(56, 10), iso=400, date="2024:06:01 10:20:30", focal=(50, 1)):
    ifd0 = [(0x010F, ASCII, make), (0x0110, ASCII, model), (0x0112, SHORT, 1)]
    exif = [(0x829A, RATIONAL, [t]), (0x829D, RATIONAL, [f]), (0x8827, SHORT, iso),
            (0x9003, ASCII, date), (0x920A, RATIONAL, [focal])]
    return ifd0, exif


def jpeg_with_exif(block, work):
    small = os.path.join(work, "small.jpg")
    if not os.path.exists(small):
        subprocess.run(["convert", "-size", "16x16", "xc:gray", small], check=True)
    body = open(small, "rb").read()
    app1 = b"Exif\0\0" + block
    return body[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + body[2:]


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def make_files(work):
    made = {}
    ifd0, exif = camera("Canon", "Canon EOS 5D Mark IV", t=(1, 125), f=(40, 10), iso=800)
    made["canon.cr2"] = tiff(ifd0, exif, first=16, head_extra=b"CR\x02\0\0\0\0\0")
    ifd0, exif = camera("NIKON CORPORATION", "NIKON Z 6", t=(10, 1), f=(110, 10), iso=6400)
    made["nikon.nef"] = tiff(ifd0, exif, big=True)
    ifd0, exif = camera("SONY", "ILCE-7M3", t=(1, 8000), f=(18, 10), iso=100, focal=(85, 1))
    made["sony.arw"] = tiff(ifd0, exif)
    ifd0, exif = camera("PENTAX", "PENTAX K-3 II", t=(1, 60), f=(80, 10), iso=200)
    made["pentax.pef"] = tiff(ifd0, exif)
    ifd0, exif = camera("Leica Camera AG", "LEICA Q2", t=(1, 500), f=(170, 10), iso=100, focal=(28, 1))
    made["leica.dng"] = tiff(ifd0 + [(0xC612, SHORT, [1, 4, 0, 0][:1])], exif)
    ifd0, exif = camera("OLYMPUS CORPORATION", "E-M1MarkII", t=(1, 320), f=(28, 10), iso=250, focal=(12, 1))
    made["olympus.orf"] = tiff(ifd0, exif, magic=0x4F52)
    ifd0, exif = camera("Panasonic", "DC-G9", t=(1, 100), f=(40, 10), iso=1600, focal=(25, 1))
    embedded = jpeg_with_exif(tiff(ifd0, exif), work)
    made["panasonic.rw2"] = tiff(ifd0[:2] + [(0x002E, UNDEFINED, embedded)], [], magic=0x55)
    ifd0, exif = camera("FUJIFILM", "X-T3", t=(1, 1000), f=(20, 10), iso=160, focal=(56, 1))
    embedded = jpeg_with_exif(tiff(ifd0, exif, big=True), work)
    head = b"FUJIFILMCCD-RAW 0201FF383501" + b"X-T3".ljust(32, b"\0") + b"0100" + b"\0" * 20
    made["fujifilm.raf"] = head + struct.pack(">II", 100, len(embedded)) + b"\0" * 8 + embedded
    ifd0, exif = camera("Canon", "Canon EOS R5", t=(1, 2000), f=(71, 10), iso=100, focal=(105, 1))
    cmt1 = tiff(ifd0, [])
    made["canon.cr3"] = (box(b"ftyp", b"crx \0\0\0\1crx isom") +
                         box(b"moov", box(b"uuid", bytes.fromhex("85c0b687820f11e08111f4ce462b6a48") +
                                          box(b"CMT1", cmt1) + box(b"CMT2", exif_only(exif)))) +
                         box(b"mdat", b"\0" * 64))
    ifd0, exif = camera("Minolta Co., Ltd.", "DiMAGE A2", t=(1, 30), f=(35, 10), iso=100, focal=(72, 10))
    ttw = tiff(ifd0, exif, big=True)
    made["minolta.mrw"] = (b"\0MRM" + struct.pack(">I", 8 + len(ttw)) + b"\0TTW" + struct.pack(">I", len(ttw)) +
                           ttw + b"\0" * 64)
    paths = []
    for name, data in made.items():
        path = os.path.join(work, name)
        with open(path, "wb") as out:
            out.write(data)
        paths.append(path)
    return paths


def exif_only(exif):
    """A TIFF block whose first directory is the Exif directory (a CR3's CMT2)."""
    block = tiff([], [])
    e = "<"
    entries = sorted(exif)
    data_at = 8 + 2 + 12 * len(entries) + 4
    table, data = bytearray(struct.pack(e + "H", len(entries))), bytearray()
    for tag, typ, value in entries:
        if typ == ASCII:
            raw, count = value.encode() + b"\0", len(value) + 1
        elif typ == RATIONAL:
            raw, count = b"".join(struct.pack(e + "II", n, d) for n, d in value), len(value)
        else:
            raw, count = struct.pack(e + "H", value), 1
        field = raw.ljust(4, b"\0") if len(raw) <= 4 else struct.pack(e + "I", data_at + len(data))
        if len(raw) > 4:
            data += raw + b"\0" * (len(raw) & 1)
        table += struct.pack(e + "HHI", tag, typ, count) + field
    return block[:8] + table + struct.pack(e + "I", 0) + data


def fields(record):
    """The first value of each field in any group, the way exiftool's -j -g1 groups them."""
    found = {}
    for group, tags in record.items():
        if not isinstance(tags, dict) or group in ("Composite", "File", "ExifTool", "System", "MakerNotes") or group in (
                "Canon", "Nikon", "Sony", "Olympus", "Panasonic", "FujiFilm", "Pentax", "Samsung", "PhaseOne"):
            continue
        for name in FIELDS:
            if name in tags and name not in found:
                found[name] = tags[name]
    return found


# The summary rows that show a field, and how a row's text reads as exiftool's -n value.
ROWS = {
    "Make": ("メーカー", str),
    "Model": ("モデル", str),
    "ExposureTime": ("露出時間(秒)", lambda t: eval_fraction(t)),
    "FNumber": ("F値", lambda t: eval_fraction(t)),
    "DateTimeOriginal": ("撮影された日時", lambda t: t.replace("/", ":")),
    "FocalLength": ("レンズの焦点距離(mm)", lambda t: eval_fraction(t)),
}


def eval_fraction(text):
    n, _, d = text.partition("/")
    return float(n) / float(d) if d else float(n)


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return a == b or abs(a - b) <= 1e-9 * max(abs(a), abs(b))
    return str(a) == str(b)


def main():
    tool, work = sys.argv[1], sys.argv[2]
    if not shutil.which("exiftool"):
        print("exiftool is missing")
        return 77
    os.makedirs(work, exist_ok=True)
    files = make_files(work)
    for folder in sys.argv[3:]:
        if os.path.isdir(folder):
            files += sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.lower().endswith(RAW_EXTENSIONS))
    ours = json.loads(subprocess.run([tool, "--tags", "--json", *files], capture_output=True, text=True).stdout)
    theirs = json.loads(subprocess.run(["exiftool", "-j", "-g1", "-n", *files], capture_output=True, text=True).stdout)
    theirs = {r["SourceFile"]: fields(r) for r in theirs}
    summaries = json.loads(subprocess.run([tool, "--json", *files], capture_output=True, text=True).stdout)
    rows = {r["file"]: dict(r["rows"]) for r in summaries}
    failures = 0
    for record in ours:
        name = os.path.basename(record["SourceFile"])
        mine, their = fields(record), theirs.get(record["SourceFile"], {})
        if not their:
            print(f"{name}: exiftool shows none of the fields")
            failures += 1
            continue
        for field, value in their.items():
            if field not in mine:
                print(f"{name} {field}: missing / exiftool {value!r}")
                failures += 1
            elif not same(mine[field], value):
                print(f"{name} {field}: {mine[field]!r} / exiftool {value!r}")
                failures += 1
            if field in ROWS:
                label, read = ROWS[field]
                text = rows.get(record["SourceFile"], {}).get(label, "")
                try:
                    shown = read(text) if text else None
                except (ValueError, ZeroDivisionError):
                    shown = None
                if shown is None or not same(shown, value if not isinstance(value, float) else float(value)):
                    print(f"{name} row {label}: {text!r} / exiftool {field} {value!r}")
                    failures += 1
        print(f"{name}: {len(their)} fields compared")
    print(f"{len(ours)} files, {failures} differences")
    return 1 if failures or len(ours) != len(files) else 0


if __name__ == "__main__":
    sys.exit(main())
