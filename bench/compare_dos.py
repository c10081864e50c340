#!/usr/bin/env python3
"""compare.py for ZAV.EXE: runs two builds of the MS-DOS program in one DOSBox
session on the same random error files and compares every byte they leave
behind: the console, the exit code, the error file (annotated or not) and the
macro source.

    bench/compare_dos.py OLD_ZAV_EXE NEW_ZAV_EXE [CASES] [SEED]

Needs dosbox; the settings are those of the DOSBox suite.
"""
import os, random, shutil, subprocess, sys, tempfile

from error_files import CONFIGS, errorFile

old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
cases = int(sys.argv[3]) if len(sys.argv) > 3 else 60
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
here = os.path.dirname(os.path.abspath(__file__))
conf = os.path.join(here, "..", "tests", "dos", "dosbox.conf")

# An errorlevel test is "this code or higher": the codes go highest first.
CODES = [131, 130, 129, 2, 1, 0]


def dos(text):
    return text.replace("\n", "\r\n").encode("latin-1")


work = tempfile.mkdtemp()
try:
    c = os.path.join(work, "c")
    os.makedirs(c + "/OUT")
    shutil.copy(old, c + "/OLD.EXE")
    shutil.copy(new, c + "/NEW.EXE")
    with open(c + "/PROG.C", "wb") as f:
        f.write(dos("int main(void) { return 0; }\n"))
    with open(c + "/RC.BAT", "wb") as f:
        ladder = "".join("if errorlevel %d goto c%d\n" % (n, n) for n in CODES)
        notes = "".join(":c%d\necho %d >C:\\OUT\\%%1.RC\ngoto end\n" % (n, n) for n in CODES)
        f.write(dos("@echo off\n" + ladder + notes + ":end\n"))
    batch = ["@echo off"]
    shapes = []
    for case in range(cases):
        with open(c + "/IN%d.LST" % case, "wb") as f:
            f.write(errorFile(rng))
        unique, leadIn = rng.choice(CONFIGS)
        copy = rng.random() < 0.5
        shapes.append((unique, leadIn, copy))
        with open(c + "/T%d.DAT" % case, "wb") as f:
            f.write(dos("Check configuration.\n.C 'copy C:\\IN%d.LST $O >NUL', '%s', '%s'\n..C copy $T $M >NUL\n"
                        % (case, unique, leadIn)))
        for build in ("OLD", "NEW"):
            name = "%s%d" % (build[0], case)
            os.makedirs(os.path.join(work, name))
            batch += ["mount -u e >NUL", "mount e %s >NUL" % os.path.join(work, name),
                      "C:\\%s.EXE /RC:\\T%d.DAT %s /B C:\\PROG.C >C:\\OUT\\%s.OUT" % (build, case, "/W+" if copy else "/W-", name),
                      "call C:\\RC.BAT %s" % name]
    batch.append("exit")
    with open(c + "/CHECK.BAT", "wb") as f:
        f.write(dos("\n".join(batch) + "\n"))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run(["dosbox", "-conf", conf, "-c", "mount c " + c, "-c", "c:", "-c", "CHECK.BAT"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800, check=True)

    def left(name):
        found = {}
        for extension in ("OUT", "RC"):
            path = "%s/OUT/%s.%s" % (c, name, extension)
            found[extension] = open(path, "rb").read() if os.path.exists(path) else None
        e = os.path.join(work, name)
        for entry in sorted(os.listdir(e)):
            found[entry] = open(os.path.join(e, entry), "rb").read()
        return found

    failures = 0
    for case in range(cases):
        a, b = left("O%d" % case), left("N%d" % case)
        if a["RC"] is None or a != b:
            failures += 1
            keep = "/tmp/zav-compare-dos-%d.lst" % case
            shutil.copy(c + "/IN%d.LST" % case, keep)
            unique, leadIn, copy = shapes[case]
            print("case %d differs (unique %r, lead-in %r, copy %s): input kept in %s" % (case, unique, leadIn, copy, keep))
finally:
    shutil.rmtree(work, ignore_errors=True)
print("%d cases, %d differ" % (cases, failures))
sys.exit(1 if failures else 0)
