"""Random error files for the two-build comparisons (compare.py, and
compare_dos.py for ZAV.EXE in DOSBox): long lines, CR, CR LF, Ctrl-Z, the
source name in pieces and in either case, and the recognition texts of
several entry shapes."""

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


def line(rng):
    kind = rng.random()
    if kind < 0.05:
        return ""
    if kind < 0.08:
        return rng.choice("ab1:")
    if kind < 0.12:
        return "".join(rng.choice(PIECES) for _ in range(rng.randint(40, 200)))  # long
    return "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 14)))


def errorFile(rng):
    size = rng.choice([200, 3000, 70000, 140000, 300000])
    crlf = rng.random() < 0.3
    out = []
    n = 0
    while n < size:
        text = line(rng)
        end = "\r\n" if crlf and rng.random() < 0.9 else rng.choice(ENDS)
        out.append(text + end)
        n += len(text) + len(end)
    if rng.random() < 0.1:
        out.insert(rng.randrange(len(out)), "\x1a")
    if rng.random() < 0.3:
        out[-1] = out[-1].rstrip("\r\n")
    return "".join(out).encode("latin-1")
