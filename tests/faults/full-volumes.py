#!/usr/bin/env python3
"""Moves and the trash on full and nearly full volumes, on a small tmpfs mounted for the test
(skipped, status 77, where none may be mounted):

- a picture moved to the volume with every free size from none to more than the picture, in
  4 KiB steps: the original intact and nothing left in the target, or the picture whole in the
  target and gone from the source, and the driver says which;
- a move that replaces a file there, on the full volume: the replaced file stays whole;
- Del on a full volume: the picture stays, no note (empty or not) in the trash;
- a move across volumes keeps the mode, owner, group and times.

    full-volumes.py OPERATIONS-DRIVER"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

DRIVER = os.path.abspath(sys.argv[1])
if not shutil.which("convert"):
    print("SKIP: ImageMagick's convert is missing")
    sys.exit(77)

work = tempfile.mkdtemp(prefix="tarvelo-full-")
vol = os.path.join(work, "vol")
os.makedirs(vol)
if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0777", "tmpfs", vol],
                                       capture_output=True).returncode != 0:
    shutil.rmtree(work)
    print("SKIP: no small volume can be mounted here (needs the superuser)")
    sys.exit(77)

failures = []


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run(args, home):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/.local/share", XDG_STATE_HOME=home + "/.local/state",
               ASAN_OPTIONS="detect_leaks=0")
    r = subprocess.run([DRIVER] + args, env=env, capture_output=True, timeout=120)
    return r.returncode, r.stdout.decode(errors="replace").strip()


def empty_volume():
    for name in os.listdir(vol):
        path = os.path.join(vol, name)
        shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.unlink(path)


def leave_free(free):
    """Fills the volume so that `free` bytes (a whole number of pages) are left."""
    st = os.statvfs(vol)
    avail = st.f_bavail * st.f_frsize
    with open(os.path.join(vol, ".filler"), "wb") as f:
        f.write(b"\0" * max(0, avail - free))
    st = os.statvfs(vol)
    return st.f_bavail * st.f_frsize


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)


try:
    home = os.path.join(work, "home")
    src = os.path.join(work, "src")
    os.makedirs(home)
    os.makedirs(src)
    original = os.path.join(work, "original.jpg")
    subprocess.run(["convert", "-size", "300x200", "plasma:fractal", "-seed", "7", "-quality", "97", original],
                   check=True)
    size = os.path.getsize(original)
    want = digest(original)

    # ---- a move at every free size ----
    outcomes = {"moved": 0, "refused": 0}
    bad = []
    for free in range(0, size + 3 * 4096, 4096):
        empty_volume()
        target = os.path.join(vol, "target")
        os.makedirs(target)
        picture = os.path.join(src, "a.jpg")
        shutil.copy2(original, picture)
        left = leave_free(free)
        status, said = run(["move", target, picture], home)
        there = files_under(target)
        if status == 0:
            outcomes["moved"] += 1
            ok = said.startswith("done") and there == ["a.jpg"] and digest(os.path.join(target, "a.jpg")) == want \
                and not os.path.exists(picture)
        else:
            outcomes["refused"] += 1
            ok = said.startswith("not done") and there == [] and os.path.exists(picture) and digest(picture) == want
        if not ok:
            bad.append("%d bytes free: %s, target holds %s" % (left, said, there))
    check("a move of a %d-byte picture with 0 to %d bytes free in 4 KiB steps: whole in one place, "
          "said (%d moved, %d refused)" % (size, size + 2 * 4096, outcomes["moved"], outcomes["refused"]),
          not bad and outcomes["moved"] > 0 and outcomes["refused"] > 0)
    for b in bad[:10]:
        print("     " + b)

    # ---- a move that replaces a file on a full volume ----
    empty_volume()
    target = os.path.join(vol, "target")
    os.makedirs(target)
    old = os.path.join(target, "a.jpg")
    with open(old, "wb") as f:
        f.write(b"the old file" * 100)
    old_digest = digest(old)
    picture = os.path.join(src, "a.jpg")
    shutil.copy2(original, picture)
    leave_free(0)
    status, said = run(["move-replace", target, picture], home)
    check("a move replacing a file on a full volume: refused and said (%s)" % said, status == 1)
    check("... the replaced file is whole in its place", os.path.exists(old) and digest(old) == old_digest)
    check("... the picture is whole where it was", digest(picture) == want)
    check("... nothing else left there", files_under(target) == ["a.jpg"])

    # ---- Del on a full volume (the home and its trash on it) ----
    empty_volume()
    vhome = os.path.join(vol, "home")
    pics = os.path.join(vol, "pics")
    os.makedirs(vhome)
    os.makedirs(pics)
    picture = os.path.join(pics, "a.jpg")
    shutil.copy2(original, picture)
    leave_free(0)
    status, said = run(["trash", picture], vhome)
    check("Del on a full volume: refused and said why (%s)" % said, status == 1 and "ごみ箱" in said)
    check("... the picture stays", os.path.exists(picture) and digest(picture) == want)
    info = os.path.join(vhome, ".local/share/Trash/info")
    check("... no note in the trash", not os.path.isdir(info) or os.listdir(info) == [])
    # With a few pages free (the note and the operation's record) the note is written whole and the
    # picture moves.
    os.unlink(os.path.join(vol, ".filler"))
    leave_free(3 * 4096)
    status, said = run(["trash", picture], vhome)
    notes = os.listdir(info) if os.path.isdir(info) else []
    check("Del with a few pages free: moved (%s)" % said, status == 0 and not os.path.exists(picture))
    check("... its note whole", notes == ["a.jpg.trashinfo"] and
          open(os.path.join(info, notes[0])).read().startswith("[Trash Info]\nPath=") if notes else False)

    # ---- what a move across volumes keeps ----
    empty_volume()
    target = os.path.join(vol, "target")
    os.makedirs(target)
    picture = os.path.join(src, "b.jpg")
    shutil.copy2(original, picture)
    os.chmod(picture, 0o640)
    os.chown(picture, 65534, 65534)
    os.utime(picture, ns=(1600000000123456789, 1500000000987654321))
    status, said = run(["move", target, picture], home)
    moved = os.path.join(target, "b.jpg")
    st = os.stat(moved) if os.path.exists(moved) else None
    check("a move across volumes (%s): the mode, owner, group and times kept" % said,
          status == 0 and st is not None and (st.st_mode & 0o7777) == 0o640 and st.st_uid == 65534 and
          st.st_gid == 65534 and st.st_mtime_ns == 1500000000987654321 and digest(moved) == want)
finally:
    subprocess.run(["umount", vol])
    shutil.rmtree(work, ignore_errors=True)

print("%d checks failed" % len(failures))
sys.exit(1 if failures else 0)
