#!/usr/bin/env python3
"""docs/architecture.md against the code: every file or folder it names in backticks exists, and
the include rules it states hold (checked by the #include lines of the sources)."""
import os
import re
import sys

root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
text = open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8").read()
faults = []

# Names in backticks that are paths of the tree: they contain a slash and start with a top folder.
tops = {e for e in os.listdir(root) if os.path.isdir(os.path.join(root, e)) and not e.startswith(".")}
for name in sorted(set(re.findall(r"`([^`\s]+)`", text))):
    if "/" not in name or name.split("/")[0] not in tops or "*" in name:
        continue
    if not os.path.exists(os.path.join(root, name.rstrip("/"))):
        faults.append(f"named but not there: {name}")


def includes(folder, pattern=r'#include [<"]([^>"]+)[>"]'):
    """(file, included) for every source under `folder`."""
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for f in files:
            if f.endswith((".cpp", ".h")):
                path = os.path.join(dirpath, f)
                for line in open(path, encoding="utf-8", errors="replace"):
                    m = re.match(r"\s*" + pattern, line)
                    if m:
                        yield os.path.relpath(path, root), m.group(1)


# The rules the page states, as the sources must keep them.
for path, inc in includes("platform"):
    if re.match(r"(exif|summary|viewer|loader|imageformats|dragdrop)/", inc):
        faults.append(f"{path} includes {inc}: the platform includes nothing above it")
for path, inc in includes("platform/rtl"):
    if "/" in inc and not inc.startswith("rtl/") and '"' not in inc and inc.split("/")[0] in tops:
        faults.append(f"{path} includes {inc}: the run-time library includes nothing of the project")
for path, inc in includes("platform/vcl"):
    if "/" in inc and inc.split("/")[0] in ("heif", "raw", "xmp", "graphics", "imageformats"):
        faults.append(f"{path} includes {inc}: the picture control uses the codecs alone")
for folder in ("exif", "summary", "tools"):
    for path, inc in includes(folder):
        if inc.startswith("Q") or inc.startswith("qt"):
            faults.append(f"{path} includes {inc}: {folder} includes no toolkit header")
for folder in ("loader", "viewer/logic", "viewer/thumbnails"):
    for path, inc in includes(folder):
        if inc.startswith("QtWidgets") or re.match(r"Q(Widget|Label|PushButton|ScrollArea|Splitter|Menu)\b", inc) \
                or inc.startswith("vcl/") or inc.startswith("dragdrop/"):
            faults.append(f"{path} includes {inc}: {folder} has no widget")
for path, inc in includes("viewer"):
    if inc == "viewer/Unit1.h" and path not in ("viewer/Unit1.cpp", "viewer/main.cpp"):
        faults.append(f"{path} includes the window's header: it sees the window through an interface")

for f in faults:
    print(f)
print(f"{len(faults)} faults" if faults else "docs/architecture.md is true to the code")
sys.exit(1 if faults else 0)
