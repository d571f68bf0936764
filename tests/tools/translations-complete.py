#!/usr/bin/env python3
"""Checks the translations against the sources: every text the sources mark is in each .ts file
with a finished translation, no text the sources dropped is left, and each translation keeps its
source's placeholders (%1, %2, ...; %n in every plural form). Fails with the texts to fix and the
command that adds new ones (scripts/update-translations.sh)."""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parents[2]
PLACEHOLDER = re.compile(r"%(\d|n)")


def messages(path):
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.find("name").text
        for m in context.iter("message"):
            translation = m.find("translation")
            forms = [f.text or "" for f in translation.iter("numerusform")] or [translation.text or ""]
            found[(name, m.find("source").text)] = (translation.get("type"), forms)
    return found


def main():
    problems = []
    for ts in sorted((ROOT / "translations").glob("*.ts")):
        kept = messages(ts)
        with tempfile.TemporaryDirectory() as tmp:
            fresh = pathlib.Path(tmp) / ts.name
            shutil.copy(ts, fresh)
            subprocess.run([str(ROOT / "scripts/update-translations.sh"), str(fresh)], check=True)
            now = messages(fresh)
        for key in sorted(now.keys() - kept.keys()):
            problems.append(f"{ts.name}: not translated: {key[0]}: {key[1]}")
        for key in sorted(kept.keys() - now.keys()):
            problems.append(f"{ts.name}: no longer in the sources: {key[0]}: {key[1]}")
        for key, (kind, forms) in sorted(kept.items()):
            if kind in ("unfinished", "obsolete", "vanished") or not all(forms):
                problems.append(f"{ts.name}: unfinished: {key[0]}: {key[1]}")
                continue
            wanted = set(PLACEHOLDER.findall(key[1]))
            for form in forms:
                if set(PLACEHOLDER.findall(form)) != wanted:
                    problems.append(f"{ts.name}: placeholders differ: {key[1]} -> {form}")
    for p in problems:
        print(p)
    if problems:
        print("Run scripts/update-translations.sh, then translate what is unfinished.")
        return 1
    print(f"translations complete: {len(kept)} texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
