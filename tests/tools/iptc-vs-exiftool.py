#!/usr/bin/env python3
"""tarvelo-exif --tags --json beside exiftool -j -G1 -n for IPTC IIM: the corpus's files that hold
IPTC (each IPTC value exiftool gives, lists as arrays), and files captioned here by exiftool: UTF-8
with its character-set record and Japanese text, Latin-1 without one, Shift-JIS without one (as
Windows' tools wrote it; exiftool reads it back told the character set). Then the XMP that carries
captions (XMP-dc, XMP-photoshop, XMP-iptcCore, XMP-lr, XMP-xmpRights) the same way: the corpus's
captioned files and sidecars, and files captioned here (Japanese, a title in several languages, a
keyword with a comma in it, Lightroom's hierarchy, the creator's contact). Every value must agree.

    iptc-vs-exiftool.py TARVELO_EXIF CORPUS
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

tool, corpus = sys.argv[1], sys.argv[2]
if shutil.which("exiftool") is None or shutil.which("convert") is None:
    print("skipped: exiftool or ImageMagick missing")
    sys.exit(77)


def record_of(path):
    out = subprocess.run([tool, "--tags", "--json", path], capture_output=True, text=True)
    return json.loads(out.stdout)[0] if out.stdout.strip() else {}


def ours(path):
    return record_of(path).get("IPTC", {})


def theirs(path, charset=None):
    args = ["exiftool", "-j", "-G1", "-n", "-IPTC:all"] + (["-charset", f"iptc={charset}"] if charset else [])
    out = subprocess.run(args + [path], capture_output=True, text=True)
    if not out.stdout.strip():
        return {}
    return {k.split(":", 1)[1]: v for k, v in json.loads(out.stdout)[0].items() if k.startswith("IPTC:")}


failures, compared, files = [], 0, 0


def compare(path, charset=None, must=()):
    global compared, files
    mine, peer = ours(path), theirs(path, charset)
    if not peer:
        return
    files += 1
    for name, value in peer.items():
        compared += 1
        got = mine.get(name)
        if isinstance(value, (int, float)) and not isinstance(got, list):
            same = got is not None and str(got) == str(value)
        else:
            same = got == value
        if not same:
            failures.append(f"{os.path.basename(path)}: IPTC:{name}: exiftool {value!r}, ours {got!r}")
    for name, value in must:
        if mine.get(name) != value:
            failures.append(f"{os.path.basename(path)}: IPTC:{name} should be {value!r}, is {mine.get(name)!r}")


for folder in ("rated", "cameras"):
    root = os.path.join(corpus, folder)
    if not os.path.isdir(root):
        continue
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        with open(path, "rb") as f:
            head = f.read(1 << 20)
        if b"Photoshop 3.0" in head or name.lower().endswith((".tif", ".tiff")):
            compare(path)

work = tempfile.mkdtemp()
made = [
    ("utf8.jpg", "UTF8", ["-IPTC:CodedCharacterSet=UTF8", "-IPTC:Caption-Abstract=京都の夜、祇園祭", "-IPTC:Keywords=京都",
                          "-IPTC:Keywords=Kyoto", "-IPTC:By-line=山田 花子", "-IPTC:City=京都市"],
     [("Caption-Abstract", "京都の夜、祇園祭"), ("Keywords", ["京都", "Kyoto"])]),
    ("latin.jpg", "Latin", ["-IPTC:City=Zürich", "-IPTC:Caption-Abstract=Café au lait à Genève", "-IPTC:Keywords=Ärger"],
     [("City", "Zürich"), ("Caption-Abstract", "Café au lait à Genève")]),
    ("plain.jpg", None, ["-IPTC:City=Pasadena", "-IPTC:Keywords=a", "-IPTC:Keywords=b", "-IPTC:Keywords=c"],
     [("Keywords", ["a", "b", "c"])]),
]
for name, charset, tags, must in made:
    path = os.path.join(work, name)
    subprocess.run(["convert", "-size", "64x48", "xc:gray", path], check=True)
    subprocess.run(["exiftool", "-q", "-overwrite_original"] + (["-charset", f"iptc={charset}"] if charset else [])
                   + tags + [path], check=True)
    compare(path, charset, must)


# Shift-JIS without a character-set record, as Windows' tools wrote it: exiftool cannot be told
# to read it (its IPTC character sets are single-byte), so the text is checked against the bytes.
def dataset(record, number, data):
    return bytes([0x1C, record, number, len(data) >> 8, len(data) & 0xFF]) + data


iim = dataset(2, 0, b"\0\x04") + dataset(2, 120, "東京タワーと夕焼け".encode("shift_jis")) + \
    dataset(2, 105, "東京の写真".encode("shift_jis")) + dataset(2, 90, "新宿区".encode("shift_jis"))
resource = b"8BIM\x04\x04\0\0" + len(iim).to_bytes(4, "big") + iim + (b"\0" if len(iim) & 1 else b"")
segment = b"Photoshop 3.0\0" + resource
path = os.path.join(work, "sjis.jpg")
subprocess.run(["convert", "-size", "64x48", "xc:gray", path], check=True)
with open(path, "rb") as f:
    jpeg = f.read()
with open(path, "wb") as f:
    f.write(jpeg[:2] + b"\xff\xed" + (len(segment) + 2).to_bytes(2, "big") + segment + jpeg[2:])
mine = ours(path)
for name, value in (("Caption-Abstract", "東京タワーと夕焼け"), ("Headline", "東京の写真"), ("City", "新宿区")):
    compared += 1
    if mine.get(name) != value:
        failures.append(f"sjis.jpg: IPTC:{name} should be {value!r}, is {mine.get(name)!r}")
shutil.rmtree(work)

iptc_compared, iptc_failed = compared, len(failures)

# The XMP of captions.
XMP_GROUPS = ("XMP-dc", "XMP-photoshop", "XMP-iptcCore", "XMP-lr", "XMP-xmpRights")
xmp_compared, xmp_files = 0, 0


def compare_xmp(path):
    global xmp_compared, xmp_files
    out = subprocess.run(["exiftool", "-j", "-G1", "-n"] + [f"-{g}:all" for g in XMP_GROUPS] + [path],
                         capture_output=True, text=True)
    peer = json.loads(out.stdout)[0] if out.stdout.strip() else {}
    mine = record_of(path)
    values = [(k, v) for k, v in peer.items() if k.split(":")[0] in XMP_GROUPS]
    if values:
        xmp_files += 1
    for key, value in values:
        group, name = key.split(":", 1)
        xmp_compared += 1
        got = mine.get(group, {}).get(name)
        if not (got == value or (not isinstance(value, list) and str(got) == str(value))):
            failures.append(f"{os.path.basename(path)}: {key}: exiftool {value!r}, ours {got!r}")


rated = os.path.join(corpus, "rated")
if os.path.isdir(rated):
    for name in sorted(os.listdir(rated)):
        compare_xmp(os.path.join(rated, name))
work = tempfile.mkdtemp()
made_xmp = [
    ("japanese.jpg", ["-XMP-dc:Title=京都タワー", "-XMP-dc:Description=夜の京都、祇園祭", "-XMP-dc:Subject=京都",
                      "-XMP-dc:Subject=祭り", "-XMP-dc:Creator=山田 花子", "-XMP-photoshop:City=京都市",
                      "-XMP-iptcCore:Location=東山"]),
    ("languages.jpg", ["-XMP-dc:Title=Harbour", "-XMP-dc:Title-de=Hafen", "-XMP-dc:Title-fr-FR=Port",
                       "-XMP-dc:Rights=© 2026 Hanako"]),
    ("lists.jpg", ["-XMP-dc:Subject=Kyoto, Japan", "-XMP-dc:Subject=night", "-XMP-lr:HierarchicalSubject=Places|Japan|Kyoto",
                   "-XMP-dc:Creator=A", "-XMP-dc:Creator=B", "-XMP-photoshop:Headline=Floats",
                   "-XMP-iptcCore:CreatorCity=Kyoto", "-XMP-iptcCore:CreatorWorkEmail=a@example.org"]),
]
for name, tags in made_xmp:
    path = os.path.join(work, name)
    subprocess.run(["convert", "-size", "64x48", "xc:gray", path], check=True)
    subprocess.run(["exiftool", "-q", "-overwrite_original"] + tags + [path], check=True)
    compare_xmp(path)
# The same as a sidecar of its own.
subprocess.run(["exiftool", "-q", "-o", os.path.join(work, "lists.xmp"), os.path.join(work, "lists.jpg")], check=True)
compare_xmp(os.path.join(work, "lists.xmp"))
shutil.rmtree(work)

print(f"IPTC values: {iptc_compared - iptc_failed} of {iptc_compared} agree over {files} files")
print(f"XMP caption values: {xmp_compared - (len(failures) - iptc_failed)} of {xmp_compared} agree over {xmp_files} files")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
