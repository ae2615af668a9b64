#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into the folders beside this
script (one folder per target).  The seeds are committed; run this again
after changing it.  Binary seeds are built here byte by byte so that what
they hold is readable."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def extended_bytes(x):
    """The 10 bytes of the 80-bit extended value equal to the double x."""
    if x == 0:
        return bytes(10) if math.copysign(1, x) > 0 else bytes(9) + b"\x80"
    if math.isinf(x):
        mantissa, exponent = 1 << 63, 0x7FFF
    elif math.isnan(x):
        mantissa, exponent = 3 << 62, 0x7FFF
    else:
        m, e = math.frexp(abs(x))           # abs(x) = m * 2**e, 0.5 <= m < 1
        mantissa = int(m * (1 << 64))       # exact: a double has 53 bits
        exponent = e - 1 + 16383
    sign = 0x8000 if math.copysign(1, x) < 0 else 0
    return struct.pack("<QH", mantissa, exponent | sign)


# -- fuzz_number_parse: texts ------------------------------------------------
for i, text in enumerate([
        "12.5", " 12.5 ", "+3", "-0.5e1", ".", "5.", ".5", "1e", "1E+", "1E600",
        "1E4000", "2E4932", "1E09999", "1,5", "1 000", "0x10", "$1F", "$FFFFFFFF",
        "2147483647", "-2147483648", "2147483648", "6.55956999999762", "7"]):
    write("fuzz_number_parse", f"text{i:02d}", text)

# -- fuzz_number_format_roundtrip: mode byte, then the value -----------------
REAL48 = {
    "franc": bytes.fromhex("833A58FFE751"),
    "mark": bytes.fromhex("81452FA3587A"),
    "largest": bytes.fromhex("FFFFFFFFFF7F"),
    "smallest": bytes.fromhex("010000000000"),
    "negative": bytes.fromhex("8100000000FF"),
    "zero_with_bits": bytes.fromhex("00123456789A"),
}
for name, b in REAL48.items():
    write("fuzz_number_format_roundtrip", f"real48_{name}", b"\x00" + b)
for n, x in [(2, 100000 / 6.55957), (12, 152449.0172374657), (0, 2.5), (2, 2.675),
             (5, 1936.27), (2, -0.001), (2, 1234567.0), (12, 1e-20)]:
    write("fuzz_number_format_roundtrip", f"fixed_n{n}_{x!r}", bytes([1, n]) + extended_bytes(x))
for x in [1 / 3, 1e15, 1234567890123456.0, 0.00001, -2.5, 1.5e-7, 1e300, 0.0, math.inf, math.nan]:
    write("fuzz_number_format_roundtrip", f"general_{x!r}", b"\x02" + extended_bytes(x))

# -- fuzz_profile_document: [section NUL key NUL value NUL] document ---------
INI = ("[Param]\r\nLabelDevise=Francs FRANCAIS\r\nLabelDevDest=Mark ALLEMAND\r\n"
       "FFTaux=6.55956999999762\r\nDevDestTaux=1.95583000000079\r\n")
write("fuzz_profile_document", "convtaux_ini", INI)
write("fuzz_profile_document", "convtaux_ini_lf", INI.replace("\r\n", "\n"))
write("fuzz_profile_document", "set_label_quoted", "Param\0LabelDevise\0 Mark \0" + INI)
write("fuzz_profile_document", "new_key", "param\0Extra\0'x'\0" + INI)
write("fuzz_profile_document", "new_section", "Other\0Key\0value\0; comment\n[Param]\nFFTaux=1")
write("fuzz_profile_document", "byte_order_mark",
      "Param\0FFTaux\x000.5\0\ufeff[Param]\r\n  fftaux = \"7\" \r\n\r\n[Param]\r\nX=1")
write("fuzz_profile_document", "cp1252_bytes",
      b"Param\0LabelDevise\0Schilling\0[Param]\r\nLabelDevise=Fran\xe7ais\r\n")
write("fuzz_profile_document", "cp1252_other_section",
      b"Param\0LabelDevise\0\xc3\x89cu\0[Autre]\r\nTitre=M\xe9daille\r\n[Param]\r\nLabelDevise=x\r\n")
write("fuzz_profile_document", "utf16_marked",
      b"Param\0FFTaux\0" + "\u20ac\0".encode() + "\ufeff[Param]\r\nFFTaux=2,5\r\n".encode("utf-16-le"))
write("fuzz_profile_document", "utf16_unmarked_lone_surrogate",
      b"Param\0K\0v\0" + "[Param]\r\nK=1\r\n".encode("utf-16-be") + b"\xd8\x00")

# -- fuzz_status_record: a log file of 720-byte records -----------------------
def short_string(text, stale=b""):
    raw = text if isinstance(text, bytes) else text.encode("cp1252")
    body = (raw + stale)[:100]
    return bytes([min(len(raw), 255)]) + body + bytes(100 - len(body))


def record(code, sub, exe, module, path, obj, text, info=b"", objinfo=b"",
           enabled=1, trace=0, tofile=1, stale=b"", ptsub=0x0040F2A4):
    r = struct.pack("<BBBBH2sI", enabled, trace, tofile, code, sub, b"\0\0", ptsub)
    r += short_string(info) + short_string(exe) + short_string(module)
    r += short_string(path) + short_string(obj) + short_string(objinfo)
    r += short_string(text, stale) + b"\0"
    assert len(r) == 720
    return r


TASK_LIST = record(3, 1, "convtaux", "U_TaskL", "\\PListTask\\_FInitFail", "TCTaskList", "")
STALE = record(0, 0, "Unknow", "U_ERROR", "\\FSetError", "", "OK", stale=b"23456789")
HOSTILE = bytearray(record(255, 65535, "\x1b[31mred", b"Fran\xe7ais \x81\x9d", "\\a\\b", "TCErrorMsg",
                           "tab\there \"quoted\" back\\slash"))
HOSTILE[214] = 200  # a ModuleName length byte over the capacity
write("fuzz_status_record", "task_list_failure", TASK_LIST)
write("fuzz_status_record", "two_records_and_tail", TASK_LIST + STALE + TASK_LIST[:100])
write("fuzz_status_record", "hostile_fields", bytes(HOSTILE))
write("fuzz_status_record", "empty", b"")

# -- fuzz_shared_block: block contents, then the trailer read from the end ---
HEADER = 8818


def block(count, size, used=(), sent=(), subscribers=1, mode=1):
    total = count * size + 8819
    b = struct.pack("<BBBBHHHHi", mode, 0xA5, subscribers, 0, count, count, count, size, total)
    for i in range(count):
        b += struct.pack("<IBB2s", HEADER + i * size, 1 if i in used else 0, 1 if i in sent else 0, b"\0\0")
    return b


def trailer(view, error_link, steps):
    """FuzzedDataProvider reads integers from the input's last byte backwards."""
    consumed = [(view >> 16) & 0xFF, (view >> 8) & 0xFF, view & 0xFF]
    consumed.append(1 if error_link else 0)
    consumed.append(len(steps))
    for op, item in steps:
        consumed += [op, (item >> 8) & 0xFF, item & 0xFF]
    return bytes(reversed(consumed))


GET, SEND, KILL, READ, ADD, KILLALL, BOOT = range(7)
ROUND = [(GET, 0), (SEND, 0), (READ, 0), (KILL, 0), (ADD, 0), (GET, 0), (READ, 1), (KILLALL, 0)]
write("fuzz_shared_block", "error_link_78x720",
      block(78, 720, used={0, 1}, sent={0}) + trailer(HEADER + 78 * 720 + 1, True, ROUND))
write("fuzz_shared_block", "small_4x16_page",
      block(4, 16) + trailer(4096 * 3, False, ROUND + [(BOOT, 0), (GET, 0)]))
write("fuzz_shared_block", "descriptors_past_view",
      block(8, 720, used={7}, sent={7}) + trailer(HEADER + 4 * 720, True, [(READ, 7), (SEND, 7), (KILL, 7)]))
write("fuzz_shared_block", "heap_mode_item_ids",
      block(10, 100, mode=2) + trailer(HEADER + 1000, False, [(GET, 0), (SEND, 1100), (KILL, 65535), (READ, 9)]))

# fuzz_journal_reader: journalctl output, export and JSON, with a record of
# the fields above in CONVTAUX_RECORD.
HEX = HOSTILE.hex()
write("fuzz_journal_reader", "export",
      f"__CURSOR=s=1\nMESSAGE=x\nCONVTAUX_RECORD={HEX}\n\n_PID=4\n\n".encode()
      + b"MESSAGE\n" + struct.pack("<Q", 3) + b"a\nb\nCONVTAUX_RECORD=" + HEX.encode() + b"\n\n")
write("fuzz_journal_reader", "json",
      f'{{"MESSAGE":[1,2],"CONVTAUX_RECORD":"{HEX}","N":null}}\n\x1e{{"CONVTAUX_RECORD":"{HEX.upper()}"}}\n')
