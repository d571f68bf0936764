#!/usr/bin/env python3
"""Every write path of tarvelo-exif and of the window's operations, stopped by SIGKILL at each
call that changes the file system in turn (kill-shim), then started again as the next run would
start: every picture must be whole, as before or as after; a pair of files both or neither; no
temporary file, operation record or trash note left behind.

    kill-at-every-call.py KILL-SHIM OPERATIONS-DRIVER TARVELO-EXIF

Prints one line per write path with the calls it makes and the kills tried; exit status 1 when
any check failed, 77 when a program it needs is missing."""
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

SHIM, DRIVER, TOOL = (os.path.abspath(a) for a in sys.argv[1:4])
if not shutil.which("convert"):
    print("SKIP: ImageMagick's convert is missing")
    sys.exit(77)

TEMPLATE = tempfile.mkdtemp(prefix="tarvelo-faults-template-")
subprocess.run(["convert", "-size", "160x120", "gradient:red-blue", "-quality", "90",
                os.path.join(TEMPLATE, "a.jpg")], check=True)
subprocess.run(["convert", "-size", "160x128", "plasma:fractal", "-seed", "3", "-quality", "90",
                os.path.join(TEMPLATE, "b.jpg")], check=True)
with open(os.path.join(TEMPLATE, "a.nef"), "wb") as f:
    f.write(b"II*\0" + bytes(range(256)) * 40)  # a RAW twin: its bytes are never written
with open(os.path.join(TEMPLATE, "old.jpg"), "wb") as f:
    f.write(open(os.path.join(TEMPLATE, "b.jpg"), "rb").read())

# A second volume for moves across volumes, where /dev/shm is one.
OTHER_VOLUME = None
if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) and \
        os.stat("/dev/shm").st_dev != os.stat(tempfile.gettempdir()).st_dev:
    OTHER_VOLUME = "/dev/shm"


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class World:
    """One run's files: pictures, a folder beside them, one on the other volume, a home."""

    def __init__(self, n):
        self.root = tempfile.mkdtemp(prefix="tarvelo-faults-")
        self.pics = os.path.join(self.root, "pics")
        self.other = os.path.join(self.root, "other")
        self.home = os.path.join(self.root, "home")
        self.far = (tempfile.mkdtemp(prefix="tarvelo-faults-", dir=OTHER_VOLUME) + "/other") if OTHER_VOLUME else None
        for d in (self.pics, self.other, self.home) + ((self.far,) if self.far else ()):
            os.makedirs(d)
        for name in ("a.jpg", "a.nef", "b.jpg"):
            shutil.copy(os.path.join(TEMPLATE, name), self.pics)
        shutil.copy(os.path.join(TEMPLATE, "old.jpg"), os.path.join(self.other, "a.jpg"))
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.home + "/.local/share",
                        XDG_STATE_HOME=self.home + "/.local/state", XDG_CONFIG_HOME=self.home + "/.config",
                        XDG_CACHE_HOME=self.home + "/.cache", QT_QPA_PLATFORM="offscreen")
        self.trash = self.home + "/.local/share/Trash"
        self.journals = self.home + "/.local/state/tarvelo"

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
        if self.far:
            shutil.rmtree(os.path.dirname(self.far), ignore_errors=True)

    def p(self, name):
        return os.path.join(self.pics, name)

    def run(self, argv, kill_at=0, calls_file=None):
        env = dict(self.env)
        env["LD_PRELOAD"] = SHIM
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0:detect_leaks=0"
        if kill_at:
            env["TARVELO_KILL_AT"] = str(kill_at)
        if calls_file:
            env["TARVELO_CALLS_FILE"] = calls_file
        return subprocess.run(argv, env=env, capture_output=True, timeout=120)

    def next_start(self):
        """The next run: what was left half done put right, the folders' leftovers removed."""
        folders = [self.root, self.pics, self.other, self.trash + "/files", self.trash + "/info"]
        if self.far:
            folders.append(self.far)
        env = dict(self.env, ASAN_OPTIONS="detect_leaks=0")
        return subprocess.run([DRIVER, "recover"] + folders, env=env, capture_output=True, timeout=120)

    def files(self):
        """Every file under the world's folders: path -> digest."""
        found = {}
        for top in (self.root,) + ((self.far,) if self.far else ()):
            for dirpath, _, names in os.walk(top):
                for name in names:
                    path = os.path.join(dirpath, name)
                    found[path] = digest(path)
        return found

    def trashed(self):
        """The trash: original name -> (digest in the trash, note text)."""
        out = {}
        info = self.trash + "/info"
        if not os.path.isdir(info):
            return out
        for note in os.listdir(info):
            if note.startswith("."):
                continue
            place = os.path.join(self.trash, "files", note[:-len(".trashinfo")])
            text = open(os.path.join(info, note), encoding="utf-8", errors="replace").read()
            path = next((l[5:] for l in text.splitlines() if l.startswith("Path=")), "")
            out[os.path.basename(path)] = (digest(place) if os.path.exists(place) else None, text)
        return out


def leftovers(world):
    """What a finished run must never leave: temporary files, records, notes without a file."""
    problems = []
    for path in world.files():
        name = os.path.basename(path)
        if ".tarvelo-" in name and name.startswith("."):
            problems.append("temporary file left: " + path)
        if path.startswith(world.journals):
            problems.append("operation record left: " + path)
    for name, (placed, text) in world.trashed().items():
        if placed is None:
            problems.append("a trash note without its file: " + name)
        if not text.startswith("[Trash Info]\nPath=") or "DeletionDate=" not in text:
            problems.append("a trash note not whole: %r" % text)
    files_dir = world.trash + "/files"
    if os.path.isdir(files_dir):
        notes = set(os.listdir(world.trash + "/info")) if os.path.isdir(world.trash + "/info") else set()
        for name in os.listdir(files_dir):
            if name + ".trashinfo" not in notes:
                problems.append("a file in the trash without its note: " + name)
    return problems


ORIGINAL = {n: digest(os.path.join(TEMPLATE, n)) for n in ("a.jpg", "a.nef", "b.jpg", "old.jpg")}


def where(world, digest_):
    return sorted(p for p, d in world.files().items() if d == digest_)


# ---- the write paths, each with the states it may leave ----

def in_place(name):
    """A file rewritten in place: as before or as the unkilled run left it."""
    def check(world, after):
        d = digest(world.p(name)) if os.path.exists(world.p(name)) else None
        return [] if d in (ORIGINAL[name], after[world.p(name).replace(world.root, "")]) else \
            ["%s is neither as before nor as after" % name]
    return check


def made(name):
    """A new file: not there, or whole as the unkilled run made it."""
    def check(world, after):
        path = world.p(name)
        d = digest(path) if os.path.exists(path) else None
        return [] if d in (None, after["/pics/" + name]) else ["%s is there but not whole" % name]
    return check


def sidecar_made(world, after):
    if digest(world.p("a.nef")) != ORIGINAL["a.nef"]:
        return ["the RAW file was written"]
    return made("a.nef.xmp")(world, after)


def pair_rated(world, after):
    jpeg = digest(world.p("a.jpg"))
    sidecar = world.p("a.nef.xmp")
    side = digest(sidecar) if os.path.exists(sidecar) else None
    before = (ORIGINAL["a.jpg"], None)
    done = (after["/pics/a.jpg"], after["/pics/a.nef.xmp"])
    if digest(world.p("a.nef")) != ORIGINAL["a.nef"]:
        return ["the RAW file was written"]
    return [] if (jpeg, side) in (before, done) else ["the pair is half rated: %s %s" % (jpeg == before[0], side)]


def ratings(world, *names):
    """The ratings tarvelo-exif reads (a sidecar's over the file's own packet)."""
    out = []
    env = dict(world.env, ASAN_OPTIONS="detect_leaks=0")
    for name in names:
        r = subprocess.run([TOOL, "--tags", "--json", world.p(name)], env=env, capture_output=True, timeout=60)
        record = json.loads(r.stdout)[0]
        out.append(record.get("XMP-xmp", {}).get("Rating"))
    return out


def pair_rated_or_not(world, after):
    """A pair rated and put back: both rated or neither (a kill in the undo finishes it)."""
    found = ratings(world, "a.jpg", "a.nef")
    return [] if found in ([3, 3], [None, None]) else ["the pair's ratings differ: %s" % found]


def pair_at(*states):
    """The pair a.jpg + a.nef whole in exactly one of the given places (folder names)."""
    def check(world, after):
        places = {}
        for n in ("a.jpg", "a.nef"):
            places[n] = [os.path.relpath(os.path.dirname(p), world.root) if p.startswith(world.root)
                         else "far" for p in where(world, ORIGINAL[n])]
        for state in states:
            if all(sorted(places[n]) == sorted(state[n]) for n in ("a.jpg", "a.nef")):
                return []
        return ["the pair is split or lost: %s" % places]
    return check


def renamed(world, after):
    names = sorted(os.listdir(world.pics))
    if names in (["a.jpg", "a.nef", "b.jpg"], ["b.jpg", "c.jpg", "c.nef"]):
        return []
    return ["the pair is half renamed: %s" % names]


def replaced(world, after):
    """A move or copy that replaces other/a.jpg: the old file in its place, or in the trash with the
    pair moved (or copied) there."""
    problems = pair_at({"a.jpg": ["pics"], "a.nef": ["pics"]}, {"a.jpg": ["other"], "a.nef": ["other"]},
                       {"a.jpg": ["other", "pics"], "a.nef": ["other", "pics"]})(world, after)
    if problems:
        return problems
    old = where(world, ORIGINAL["old.jpg"])
    moved = os.path.exists(os.path.join(world.other, "a.nef"))
    want = [world.trash + "/files/a.jpg"] if moved else [os.path.join(world.other, "a.jpg")]
    # b.jpg holds the same bytes as old.jpg.
    old = [p for p in old if not p.endswith("/pics/b.jpg")]
    return [] if old == want else ["the replaced file is lost or in two places: %s" % old]


trash_states = ({"a.jpg": ["pics"], "a.nef": ["pics"]},
                {"a.jpg": ["home/.local/share/Trash/files"], "a.nef": ["home/.local/share/Trash/files"]})

PATHS = [
    ("tarvelo-exif --set Artist", lambda w: [TOOL, "--set", "Artist=Fault Check", w.p("b.jpg")], in_place("b.jpg")),
    ("tarvelo-exif --rotate 90", lambda w: [TOOL, "--rotate", "90", w.p("b.jpg")], in_place("b.jpg")),
    ("tarvelo-exif --set Rating=3 (JPEG)", lambda w: [TOOL, "--set", "Rating=3", w.p("b.jpg")], in_place("b.jpg")),
    ("tarvelo-exif --set Label=Red (a RAW's sidecar)", lambda w: [TOOL, "--set", "Label=Red", w.p("a.nef")],
     sidecar_made),
    ("tarvelo-exif --thumbnail", lambda w: [TOOL, "--thumbnail", w.p("t.jpg"), w.p("b.jpg")], made("t.jpg")),
    ("window: EXIF edit", lambda w: [DRIVER, "set-artist", w.p("b.jpg")], in_place("b.jpg")),
    ("window: turn", lambda w: [DRIVER, "turn", w.p("b.jpg")], in_place("b.jpg")),
    ("window: rating of a JPEG", lambda w: [DRIVER, "rate-3", w.p("b.jpg")], in_place("b.jpg")),
    ("window: rating of a pair", lambda w: [DRIVER, "rate-3", w.p("a.jpg"), w.p("a.nef")], pair_rated),
    ("window: rating of a pair and its undo", lambda w: [DRIVER, "rate-undo", w.p("a.jpg"), w.p("a.nef")],
     pair_rated_or_not),
    ("window: trash of a pair", lambda w: [DRIVER, "trash", w.p("a.jpg"), w.p("a.nef")], pair_at(*trash_states)),
    ("window: trash and undo of a pair", lambda w: [DRIVER, "trash-undo", w.p("a.jpg"), w.p("a.nef")],
     pair_at(*trash_states)),
    ("window: rename of a pair", lambda w: [DRIVER, "rename", "c.jpg", w.p("a.jpg"), w.p("a.nef")], renamed),
    ("window: copy of a pair", lambda w: [DRIVER, "copy", w.other + "/..", w.p("a.jpg"), w.p("a.nef")],
     pair_at({"a.jpg": ["pics"], "a.nef": ["pics"]}, {"a.jpg": [".", "pics"], "a.nef": [".", "pics"]})),
    ("window: copy replacing a file", lambda w: [DRIVER, "copy-replace", w.other, w.p("a.jpg"), w.p("a.nef")],
     replaced),
    ("window: move of a pair in the volume", lambda w: [DRIVER, "move", w.other + "/..", w.p("a.jpg"), w.p("a.nef")],
     pair_at({"a.jpg": ["pics"], "a.nef": ["pics"]}, {"a.jpg": ["."], "a.nef": ["."]})),
    ("window: move replacing a file", lambda w: [DRIVER, "move-replace", w.other, w.p("a.jpg"), w.p("a.nef")],
     replaced),
    ("window: delete of a pair", lambda w: [DRIVER, "delete", w.p("a.jpg"), w.p("a.nef")],
     pair_at({"a.jpg": ["pics"], "a.nef": ["pics"]}, {"a.jpg": [], "a.nef": []})),
]
if OTHER_VOLUME:
    PATHS += [
        ("window: move of a pair to another volume", lambda w: [DRIVER, "move", w.far, w.p("a.jpg"), w.p("a.nef")],
         pair_at({"a.jpg": ["pics"], "a.nef": ["pics"]}, {"a.jpg": ["far"], "a.nef": ["far"]})),
        ("window: move to another volume and undo", lambda w: [DRIVER, "move-undo", w.far, w.p("a.jpg"), w.p("a.nef")],
         pair_at({"a.jpg": ["pics"], "a.nef": ["pics"]}, {"a.jpg": ["far"], "a.nef": ["far"]})),
    ]
else:
    print("note: no second volume (/dev/shm) here: moves across volumes are not tried")


def after_state(name, argv_of):
    """The unkilled run: how many calls it makes, and what it leaves (digests by path in the world)."""
    world = World(0)
    try:
        calls = os.path.join(world.root, "..", os.path.basename(world.root) + ".calls")
        r = world.run(argv_of(world), calls_file=calls)
        if r.returncode != 0:
            raise SystemExit("%s: the write path fails without a fault: %s %s" % (name, r.stdout, r.stderr))
        count = int(open(calls).read())
        os.unlink(calls)
        after = {p.replace(world.root, ""): d for p, d in world.files().items()}
        return count, after
    finally:
        world.remove()


def try_kill(name, argv_of, check, after, n):
    world = World(n)
    try:
        r = world.run(argv_of(world), kill_at=n)
        problems = []
        if r.returncode not in (-9, 0, 1):
            problems.append("exit status %d: %s" % (r.returncode, r.stderr.decode(errors="replace")[-600:]))
        rec = world.next_start()
        if rec.returncode != 0:
            problems.append("the next start could not put it right: %s" % rec.stdout.decode(errors="replace"))
        problems += check(world, after)
        problems += leftovers(world)
        return [("%s, killed at call %d: %s" % (name, n, p)) for p in problems]
    finally:
        world.remove()


failures = []
total = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
    for name, argv_of, check in PATHS:
        count, after = after_state(name, argv_of)
        # The unkilled run itself leaves nothing behind and the state it reaches passes.
        futures = [pool.submit(try_kill, name, argv_of, check, after, n) for n in range(1, count + 1)]
        found = [p for f in futures for p in f.result()]
        total += count
        print("%-48s %3d calls, %3d kills, %s" % (name, count, count, "ok" if not found else "%d faults" % len(found)))
        failures += found
shutil.rmtree(TEMPLATE, ignore_errors=True)
for f in failures[:60]:
    print("FAULT:", f)
print("%d kills in all, %d faults" % (total, len(failures)))
sys.exit(1 if failures else 0)
