#!/usr/bin/env python3
"""Runs two builds of ZAV on the same random error files and compares every
byte they leave behind: the console, the exit code, the error file (annotated
or not) and the macro source. A check for speed work, which must change nothing.

    bench/compare.py OLD_ZAV NEW_ZAV [CASES] [SEED]
"""
import os, random, shutil, subprocess, sys, tempfile

old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
cases = int(sys.argv[3]) if len(sys.argv) > 3 else 200
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)

CONFIGS = [
    ("", ""),                      # the source name serves as both
    ("error", "$N.$E:"),           # gcc-like
    ("** $F", ""),                 # the unique text alone
    ("ERROR", "("),                # a one-character lead-in
    ("", "prog"),                  # the lead-in differs from the unique text
    ("c", "c"),
]
PIECES = ["prog.c", "PROG.C", "Prog.c", "prog.cc", "prog", "prog.c:", "error", "Error", "ERROR",
          "** ", "(", ")", ":", ",", " ", "  ", "12", "7", "123456", "0042", "x", "warning",
          "other.c", "c", "C", "\t", "\xff", "\x00", "\x1b", "...", "-", "PROG.C(", "prog.c 99:"]
ENDS = ["\n"] * 20 + ["\r\n"] * 3 + ["\r"]


def line():
    kind = rng.random()
    if kind < 0.05:
        return ""
    if kind < 0.08:
        return rng.choice("ab1:")
    if kind < 0.12:
        return "".join(rng.choice(PIECES) for _ in range(rng.randint(40, 200)))  # long
    return "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 14)))


def errorFile():
    size = rng.choice([200, 3000, 70000, 140000, 300000])
    crlf = rng.random() < 0.3
    out = []
    n = 0
    while n < size:
        text = line()
        end = "\r\n" if crlf and rng.random() < 0.9 else rng.choice(ENDS)
        out.append(text + end)
        n += len(text) + len(end)
    if rng.random() < 0.1:
        out.insert(rng.randrange(len(out)), "\x1a")
    if rng.random() < 0.3:
        out[-1] = out[-1].rstrip("\r\n")
    return "".join(out).encode("latin-1")


def run(program, tree, data, unique, leadIn, copy):
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree + "/e")
    with open(tree + "/IN.LST", "wb") as f:
        f.write(data)
    with open(tree + "/T.DAT", "w") as f:
        f.write("Check configuration.\n.C 'cat C:\\IN.LST >$O', '%s', '%s'\n..C cp $T $M\n" % (unique, leadIn))
    env = {"PATH": "/usr/bin:/bin", "ZAV_DRIVES": "C=%s;E=%s/e" % (tree, tree)}
    r = subprocess.run([program, "/RC:\\T.DAT", "/W+" if copy else "/W-", "/B", "C:\\PROG.C"], cwd=tree,
                       env=env, stdin=subprocess.DEVNULL, capture_output=True)
    files = {}
    for name in sorted(os.listdir(tree + "/e")):
        with open(tree + "/e/" + name, "rb") as f:
            files[name] = f.read()
    return r.returncode, r.stdout.replace(tree.encode(), b"TREE"), files


work = tempfile.mkdtemp()
failures = 0
try:
    for case in range(cases):
        data = errorFile()
        unique, leadIn = rng.choice(CONFIGS)
        copy = rng.random() < 0.5
        a = run(old, work + "/a", data, unique, leadIn, copy)
        b = run(new, work + "/b", data, unique, leadIn, copy)
        if a != b:
            failures += 1
            keep = "/tmp/zav-compare-%d.lst" % case
            with open(keep, "wb") as f:
                f.write(data)
            print("case %d differs (unique %r, lead-in %r, copy %s): input kept in %s"
                  % (case, unique, leadIn, copy, keep))
finally:
    shutil.rmtree(work, ignore_errors=True)
print("%d cases, %d differ" % (cases, failures))
sys.exit(1 if failures else 0)
