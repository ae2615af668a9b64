#!/usr/bin/env python3
"""The code of docs/library.md against the examples and the headers.

    library_doc_blocks.py SOURCE_DIR BUILD_DIR

A fenced block introduced by a line that names files of examples/ (the
last line before the block, ending with a colon) is the whole of one of
those files, character for character.  Every other C++ block is a snippet:
it is compiled, as the body of a function, against the public headers of
the build (<convtaux/convtaux.h>), with lines of "..." left out.  Names a
snippet uses without declaring (a record `rec`) are declared around it.
An sh block's commands name example folders that exist.
Prints one line per check and ends with status 1 when one failed.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

SNIPPET_PRELUDE = """#include <convtaux/convtaux.h>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
using namespace convtaux;
namespace around { TPError rec{}; }
using namespace around;
void Snippet()
{
"""


def blocks(text):
    """(line number, language, introducing line, body) of each fenced block."""
    lines = text.split("\n")
    found, i = [], 0
    while i < len(lines):
        match = re.match(r"^```([a-z]*)\s*$", lines[i])
        if not match:
            i += 1
            continue
        before = next((l for l in reversed(lines[:i]) if l.strip()), "")
        start, i = i + 1, i + 1
        while i < len(lines) and not re.match(r"^```\s*$", lines[i]):
            i += 1
        found.append((start, match.group(1), before, "\n".join(lines[start:i])))
        i += 1
    return found


def main():
    source, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    document = "docs/library.md"
    failures = checks = 0

    def report(ok, where, what):
        nonlocal failures, checks
        checks += 1
        if not ok:
            failures += 1
        print(("ok: " if ok else "FAIL: ") + f"{document}:{where}: {what}")

    for line, language, before, body in blocks((source / document).read_text(encoding="utf-8")):
        named = re.findall(r"`(examples/[^`]+)`", before) if before.rstrip().endswith(":") else []
        files = [name for name in named if (source / name).is_file()]
        if named and not files:
            report(False, line, f"names {named}, none of them a file")
        elif files:
            matches = [name for name in files
                       if (source / name).read_text(encoding="utf-8").rstrip("\n") == body.rstrip("\n")]
            report(bool(matches), line, f"the whole of {' or '.join(files)}")
        elif language == "cpp":
            code = "\n".join(l for l in body.split("\n") if l.strip() != "...")
            with tempfile.NamedTemporaryFile("w", suffix=".cpp") as snippet:
                snippet.write(SNIPPET_PRELUDE + code + "\n}\n")
                snippet.flush()
                result = subprocess.run(
                    ["c++", "-std=c++20", "-fsyntax-only", f"-I{source / 'include'}",
                     f"-I{build / 'generated' / 'include'}", snippet.name],
                    capture_output=True, text=True)
            report(result.returncode == 0, line, "snippet compiles" + ("" if result.returncode == 0
                                                                       else ":\n" + result.stderr[:1500]))
        elif language == "sh":
            for folder in re.findall(r"\bexamples/[\w.-]+", body):
                report((source / folder).is_dir(), line, f"{folder} exists")
        else:
            report(False, line, f"a {language or 'plain'} block that is neither an example file nor a C++ snippet")
    print(f"{document}: {checks - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
