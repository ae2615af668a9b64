#!/usr/bin/env python3
"""Checks journal entries of collected status records against their bytes.

    journalctl -o json SYSLOG_IDENTIFIER=convtaux | journal_entries_check.py LOG_PATH [COUNT]

Every entry whose CONVTAUX_LOG is LOG_PATH must carry each field, with the
value that the 720 bytes of its CONVTAUX_RECORD give, decoded here on their
own from the record's layout (offsets, Windows-1252 text).  COUNT, when
given, is how many such entries there must be.  Prints how many it checked.
"""
import json
import sys

STRINGS = {  # field: offset of its length byte
    "CONVTAUX_MODULE_INFO": 12, "CONVTAUX_EXE": 113, "CONVTAUX_MODULE": 214,
    "CONVTAUX_PROCEDURES": 315, "CONVTAUX_OBJECT": 416, "CONVTAUX_OBJECT_INFO": 517,
    "CONVTAUX_TEXT": 618,
}
PRIORITY = {0: 6, 1: 5, 2: 3, 3: 3, 6: 3, 8: 2, 10: 4}


def text(raw, offset):
    length = min(raw[offset], 100)
    return raw[offset + 1:offset + 1 + length].decode("cp1252", errors="replace")


def main():
    log = sys.argv[1]
    want = int(sys.argv[2]) if len(sys.argv) > 2 else None
    checked = 0
    for number, line in enumerate(sys.stdin):
        entry = json.loads(line)
        if entry.get("CONVTAUX_LOG") != log:
            continue
        raw = bytes.fromhex(entry["CONVTAUX_RECORD"])
        assert len(raw) == 720, number
        expected = {
            "SYSLOG_IDENTIFIER": "convtaux",
            "CONVTAUX_ENABLED": str(raw[0]), "CONVTAUX_TRACE_ALL": str(raw[1]),
            "CONVTAUX_ERR2FILE": str(raw[2]), "CONVTAUX_CODE": str(raw[3]),
            "CONVTAUX_SUB_CODE": str(int.from_bytes(raw[4:6], "little")),
            "PRIORITY": str(PRIORITY.get(raw[3], 3)),
        }
        expected.update({name: text(raw, offset) for name, offset in STRINGS.items()})
        for name, value in expected.items():
            if entry.get(name) != value:
                sys.exit(f"entry {number}: {name} is {entry.get(name)!r}, the record says {value!r}")
        message = entry["MESSAGE"]
        if not message.startswith(expected["CONVTAUX_EXE"] + "  ") or expected["CONVTAUX_TEXT"] not in message:
            sys.exit(f"entry {number}: MESSAGE {message!r}")
        if not entry.get("CONVTAUX_TIME", "").endswith("Z"):
            sys.exit(f"entry {number}: CONVTAUX_TIME {entry.get('CONVTAUX_TIME')!r}")
        checked += 1
    if want is not None and checked != want:
        sys.exit(f"{checked} entries of {log}, {want} expected")
    print(f"{checked} entries of {log} checked field by field")


main()
