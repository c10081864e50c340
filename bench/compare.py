#!/usr/bin/env python3
"""Runs two builds of ZAV on the same random error files and compares every
byte they leave behind: the console, the exit code, the error file (annotated
or not) and the macro source. A check for speed work, which must change nothing.

    bench/compare.py OLD_ZAV NEW_ZAV [CASES] [SEED]
"""
import os, random, shutil, subprocess, sys, tempfile

from error_files import CONFIGS, errorFile

old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
cases = int(sys.argv[3]) if len(sys.argv) > 3 else 200
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)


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
        data = errorFile(rng)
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
