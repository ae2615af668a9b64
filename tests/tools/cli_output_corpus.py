#!/usr/bin/env python3
"""Runs convtaux-cli over a fixed mixed corpus and checks every byte it gives.

    cli_output_corpus.py CLI_BINARY GOLDEN_FILE [--write DIR]

The corpus is made here from a fixed seed: amounts of every shape (long,
tiny, exponents, halfway cases, invalid, the other separator), every code
in upper and lower case and some unknown ones, in four modes: batches on
standard input (window's arithmetic and legal rules), one conversion from
the arguments, --list and --help, and CSV filtering.  Each mode's md5 covers
the arguments, standard output, standard error and exit code of every run in
it; GOLDEN_FILE holds the digest each mode must give ("MODE MD5" a line).
Any changed byte of the program's output fails the check.

--write DIR also writes each run (arguments, input, output, error, exit
code) under DIR, so that the runs of two builds can be compared with diff.
"""
import hashlib
import os
import random
import subprocess
import sys

LOCALES = ("C", "fr_FR.UTF-8")

CODES = []  # the program's own list (--list), then EUR
BAD = ["XYZ", "", "EU", "EURO", "frf ", "Dem", "bgn", "eur", "F\x01F", "123", "€"]


def amount(rng, sep):
    kind = rng.randrange(14)
    sign = "-" if rng.random() < 0.25 else ""
    if kind == 0:
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 31)))
        text = digits
    elif kind == 1:  # many decimals
        text = str(rng.randrange(0, 1000)) + sep + "".join(
            rng.choice("0123456789") for _ in range(rng.randrange(1, 40)))
    elif kind == 2:  # tiny
        text = "0" + sep + "0" * rng.randrange(0, 30) + str(rng.randrange(1, 10**6))
    elif kind == 3:  # exponent forms
        text = str(rng.randrange(1, 999)) + rng.choice("eE") + rng.choice(["", "-", "+"]) + str(
            rng.randrange(0, 5000))
    elif kind == 4:  # halfway cases
        text = str(rng.randrange(0, 10**6)) + sep + rng.choice(["5", "005", "125", "495", "995", "50"])
    elif kind == 5:  # invalid
        text = rng.choice(["abc", "1,2,3", "1.2.3", "--1", "1 000", "", " ", "+", "1e", ".",
                           ",", "1..2", "0x10", "nan", "inf", "12a", "\x07", "١٢", "1_0"])
    elif kind == 6:  # the other separator
        other = "," if sep == "." else "."
        text = str(rng.randrange(0, 10**5)) + other + str(rng.randrange(0, 10**4))
    elif kind == 7:  # huge
        text = "9" * rng.randrange(15, 45)
    elif kind == 8:
        text = str(rng.randrange(0, 10**12)) + sep + str(rng.randrange(0, 10**3))
    elif kind == 9:
        text = "1" + "0" * rng.randrange(0, 40)
    elif kind == 10:
        text = sep + str(rng.randrange(0, 10**4))
    elif kind == 11:
        text = str(rng.randrange(0, 10**4)) + sep
    elif kind == 12:
        text = "0"
    else:
        text = str(rng.randrange(0, 10**9)) + sep + str(rng.randrange(0, 100)).zfill(2)
    return sign + text


def code(rng):
    if rng.random() < 0.04:
        return rng.choice(BAD)
    c = rng.choice(CODES)
    return c.lower() if rng.random() < 0.1 else c


def batch_lines(rng, sep, count):
    lines = []
    for _ in range(count):
        r = rng.random()
        if r < 0.02:
            lines.append("")
        elif r < 0.04:
            lines.append("   ")
        elif r < 0.06:
            lines.append(amount(rng, sep))
        elif r < 0.08:
            lines.append(" ".join([amount(rng, sep), code(rng), code(rng), code(rng)]))
        elif r < 0.4:
            lines.append(amount(rng, sep) + " " + code(rng))
        else:
            lines.append(amount(rng, sep) + rng.choice([" ", "  ", "\t"]) + code(rng) + " " + code(rng))
    return "\n".join(lines) + "\n"


def csv_text(rng, sep, delim, count):
    rows = ["Date" + delim + "Montant" + delim + "Note" + delim + "Autre"]
    for i in range(count):
        a = amount(rng, sep)
        b = amount(rng, sep)
        if rng.random() < 0.3 or delim in a:
            a = '"' + a + '"'
        if rng.random() < 0.1:
            a = ""
        if rng.random() < 0.3 or delim in b:
            b = '"' + b.replace('"', '""') + '"'
        rows.append(delim.join(["2001-12-%02d" % (i % 28 + 1), a, "n" + str(i), b]))
    end = "\r\n" if rng.random() < 0.5 else "\n"
    return end.join(rows) + end


class Mode:
    def __init__(self, name, outdir):
        self.name = name
        self.md5 = hashlib.md5()
        self.outdir = outdir
        self.count = 0

    def run(self, binary, args, stdin="", env_extra=None):
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}
        if env_extra:
            env.update(env_extra)
        data = stdin.encode("utf-8", "surrogateescape")
        proc = subprocess.run([binary] + args, input=data, capture_output=True, env=env,
                              timeout=600)
        self.md5.update(repr(args).encode() + b"\0")
        self.md5.update(proc.stdout + b"\0" + proc.stderr + b"\0" + str(proc.returncode).encode())
        if self.outdir:
            self.write(args, env, data, proc)
        self.count += 1
        return proc

    def write(self, args, env, data, proc):
        base = os.path.join(self.outdir, "%s-%04d" % (self.name, self.count))
        with open(base + ".run", "w", encoding="utf-8", errors="surrogateescape") as out:
            out.write("LC_ALL=%s %r\nexit %d\n" % (env["LC_ALL"], args, proc.returncode))
        for suffix, content in ((".in", data), (".out", proc.stdout), (".err", proc.stderr)):
            with open(base + suffix, "wb") as out:
                out.write(content)


def missing_locales():
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    names = {name.lower().replace("utf-8", "utf8") for name in listed}
    return [l for l in LOCALES if l.lower().replace("utf-8", "utf8") not in names]


def read_golden(path):
    golden = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                name, digest = line.split()
                golden[name] = digest
    return golden


def main():
    args = sys.argv[1:]
    outdir = None
    if "--write" in args:
        at = args.index("--write")
        outdir = args[at + 1]
        del args[at:at + 2]
        os.makedirs(outdir, exist_ok=True)
    if len(args) != 2:
        sys.exit(__doc__)
    binary, golden_path = args
    absent = missing_locales()
    if absent:
        sys.exit("locale missing: %s (scripts/install-deps.sh makes it)" % " ".join(absent))
    listing = subprocess.run([binary, "--list"], capture_output=True, text=True, check=True)
    CODES[:] = [line.split()[0] for line in listing.stdout.splitlines()] + ["EUR"]
    rng = random.Random(20011231)
    modes = []

    # Default (window's digits) mode, batch on standard input.
    m = Mode("default-batch", outdir)
    for sep, env in ((".", {"LC_ALL": "C"}), (",", {"LC_ALL": "fr_FR.UTF-8"})):
        for n in (None, 0, 2, 3, 7, 12):
            args = [] if n is None else ["-n", str(n)]
            m.run(binary, args, batch_lines(rng, sep, 800), env)
        m.run(binary, ["--separator", sep], batch_lines(rng, sep, 800))
        m.run(binary, ["--separator", sep], batch_lines(rng, "," if sep == "." else ".", 300))
    modes.append(m)

    # Legal mode, batch.
    m = Mode("legal-batch", outdir)
    for sep, env in ((".", {"LC_ALL": "C"}), (",", {"LC_ALL": "fr_FR.UTF-8"})):
        for extra in ([], ["-n", "0"], ["-n", "5"], ["-n", "12"], ["--triangulation", "3"],
                      ["--triangulation", "30"], ["--triangulation", "6", "-n", "4"]):
            m.run(binary, ["--legal"] + extra, batch_lines(rng, sep, 800), env)
        m.run(binary, ["--legal", "--separator", sep], batch_lines(rng, sep, 800))
    modes.append(m)

    # One conversion from the arguments, both modes.
    m = Mode("arguments", outdir)
    for i in range(500):
        sep = "." if i % 3 else ","
        env = {"LC_ALL": "C"} if sep == "." else {"LC_ALL": "fr_FR.UTF-8"}
        args = []
        if rng.random() < 0.5:
            args.append("--legal")
            if rng.random() < 0.3:
                args += ["--triangulation", str(rng.choice([2, 3, 4, 10, 30, 31]))]
        if rng.random() < 0.5:
            args += ["-n", str(rng.choice([0, 1, 2, 3, 6, 12, 13, -1]))]
        args += [amount(rng, sep), code(rng)]
        if rng.random() < 0.7:
            args.append(code(rng))
        m.run(binary, args, "", env)
    for extra in ([], ["--separator", ","], ["--separator", "."]):
        for env in ({"LC_ALL": "C"}, {"LC_ALL": "fr_FR.UTF-8"}):
            m.run(binary, ["--list"] + extra, "", env)
    m.run(binary, ["--help"])
    m.run(binary, ["--bogus"])
    modes.append(m)

    # CSV mode, both conversion modes.
    m = Mode("csv", outdir)
    for sep, env in ((".", {"LC_ALL": "C"}), (",", {"LC_ALL": "fr_FR.UTF-8"})):
        for delim in (",", ";", "\t"):
            for legal in ([], ["--legal"]):
                frm, to = rng.choice(CODES), rng.choice(CODES)
                fields = rng.choice([["--field", "2"], ["--field", "2,4"], ["--header", "Montant"],
                                     ["--header", "Autre"]])
                args = ["--csv"] + legal + ["--delimiter", delim, "--from", frm, "--to", to] + fields
                m.run(binary, args, csv_text(rng, sep, delim, 400), env)
                m.run(binary, args + ["-n", "4"], csv_text(rng, sep, delim, 200), env)
    modes.append(m)

    golden = read_golden(golden_path)
    failed = False
    for mode in modes:
        digest = mode.md5.hexdigest()
        expected = golden.get(mode.name)
        verdict = "ok" if digest == expected else "CHANGED (expected %s)" % expected
        failed = failed or digest != expected
        print("%s %s  %d runs  %s" % (mode.name, digest, mode.count, verdict))
    if set(golden) != {mode.name for mode in modes}:
        print("the golden file names other modes: %s" % " ".join(sorted(golden)))
        failed = True
    if failed:
        print("the output of convtaux-cli changed; --write DIR keeps every run to compare")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
