#!/usr/bin/env python3
"""Deterministic mixed corpus for convtaux-cli; prints one md5 per mode.

usage: cli-output-digest.py CLI_BINARY [OUTDIR]
A change that must leave the output alone keeps every digest.
Each mode's md5 covers stdout, stderr and the exit code of every run in it.
"""
import hashlib
import os
import random
import subprocess
import sys

CODES = ["FRF", "BEF", "DEM", "ESP", "IEP", "ITL", "LUF", "NLG", "ATS", "PTE", "FIM",
         "GRD", "SIT", "CYP", "MTL", "SKK", "EEK", "LVL", "LTL", "HRK", "BGN", "EUR"]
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
    def __init__(self, name):
        self.name = name
        self.md5 = hashlib.md5()

    def run(self, binary, args, stdin="", env_extra=None):
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}
        if env_extra:
            env.update(env_extra)
        proc = subprocess.run([binary] + args, input=stdin.encode("utf-8", "surrogateescape"),
                              capture_output=True, env=env)
        self.md5.update(repr(args).encode() + b"\0")
        self.md5.update(proc.stdout + b"\0" + proc.stderr + b"\0" + str(proc.returncode).encode())
        return proc


def main():
    binary = sys.argv[1]
    outdir = sys.argv[2] if len(sys.argv) > 2 else None
    rng = random.Random(20011231)
    modes = []

    # Default (window's digits) mode, batch on standard input.
    m = Mode("default-batch")
    for sep, env in ((".", {"LC_ALL": "C"}), (",", {"LC_ALL": "fr_FR.UTF-8"})):
        for n in (None, 0, 2, 3, 7, 12):
            args = [] if n is None else ["-n", str(n)]
            m.run(binary, args, batch_lines(rng, sep, 800), env)
        m.run(binary, ["--separator", sep], batch_lines(rng, sep, 800))
        m.run(binary, ["--separator", sep], batch_lines(rng, "," if sep == "." else ".", 300))
    modes.append(m)

    # Legal mode, batch.
    m = Mode("legal-batch")
    for sep, env in ((".", {"LC_ALL": "C"}), (",", {"LC_ALL": "fr_FR.UTF-8"})):
        for extra in ([], ["-n", "0"], ["-n", "5"], ["-n", "12"], ["--triangulation", "3"],
                      ["--triangulation", "30"], ["--triangulation", "6", "-n", "4"]):
            m.run(binary, ["--legal"] + extra, batch_lines(rng, sep, 800), env)
        m.run(binary, ["--legal", "--separator", sep], batch_lines(rng, sep, 800))
    modes.append(m)

    # One conversion from the arguments, both modes.
    m = Mode("arguments")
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
    m = Mode("csv")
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

    for mode in modes:
        print(mode.name, mode.md5.hexdigest())


if __name__ == "__main__":
    main()
