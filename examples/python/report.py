#!/usr/bin/env python3
"""report.py [TEXT [WAIT_MS]]: reports one failure through the C entry point
of libconvtaux-messaging, waiting at most WAIT_MS milliseconds (500) for the
collector."""
import ctypes
import os
import sys

library = ctypes.CDLL(os.environ.get("CONVTAUX_MESSAGING_LIBRARY", "libconvtaux-messaging.so.3"))
library.convtaux_report.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
library.convtaux_report.restype = ctypes.c_int

text = sys.argv[1] if len(sys.argv) > 1 else "échec depuis Python"
wait_ms = int(sys.argv[2]) if len(sys.argv) > 2 else 500
result = library.convtaux_report(8, 3, text.encode("utf-8"), wait_ms)
if result != 0:
    sys.exit(f"not recorded: {os.strerror(-result)}")
print("recorded")
