#!/usr/bin/env python3
"""Checks the currency tables of the built manual pages against the program.

    man_currency_table_check.py CLI_BINARY PAGE.1.gz...

Each page's table (roff tbl, as scdoc writes it) must hold, after its heading
row, one row per line of `convtaux-cli --list` (code, name, rate, legal
decimals, in that order), then the euro's row.  Exits 77 when no page was
built (no scdoc).
"""
import gzip
import os
import re
import subprocess
import sys


def table_rows(page):
    with gzip.open(page, "rt", encoding="utf-8") as text:
        roff = text.read()
    tables = re.findall(r"^\.TS\n(.*?)^\.TE$", roff, re.S | re.M)
    if len(tables) != 1:
        sys.exit("%s: %d tables instead of one" % (page, len(tables)))
    cells = [re.sub(r"\\f[BRI]|\\&", "", cell)  # fonts, zero-width escapes
             for cell in re.findall(r"T\{\n(.*?)\nT\}", tables[0], re.S)]
    if len(cells) % 4:
        sys.exit("%s: %d cells, not rows of four" % (page, len(cells)))
    return [tuple(cells[i:i + 4]) for i in range(0, len(cells), 4)]


def main():
    binary, pages = sys.argv[1], sys.argv[2:]
    pages = [page for page in pages if os.path.exists(page)]
    if not pages:
        print("no manual page built (scdoc missing)")
        sys.exit(77)
    listing = subprocess.run([binary, "--list"], capture_output=True, text=True, check=True,
                             env={"LC_ALL": "C"}).stdout
    expected = [tuple(re.split(r" {2,}|(?<=\S) (?=\d$)", line.strip())) for line in listing.splitlines()]
    expected.append(("EUR", "euro", "1", "2"))
    failed = False
    for page in pages:
        rows = table_rows(page)[1:]
        if rows != expected:
            failed = True
            print("%s: the table differs from convtaux-cli --list" % page)
            for got, want in zip(rows + [None] * len(expected), expected + [None] * len(rows)):
                if got != want:
                    print("  page %r, program %r" % (got, want))
        else:
            print("%s: %d rows as convtaux-cli --list, and the euro" % (page, len(rows) - 1))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
