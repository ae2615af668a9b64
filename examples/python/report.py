#!/usr/bin/env python3
"""Reports one failure through the C entry point of libconvtaux-messaging."""
import ctypes
import os
import sys

library = ctypes.CDLL(os.environ.get("CONVTAUX_MESSAGING_LIBRARY", "libconvtaux-messaging.so.2"))
library.convtaux_report.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
library.convtaux_report.restype = ctypes.c_int

text = sys.argv[1] if len(sys.argv) > 1 else "échec depuis Python"
result = library.convtaux_report(8, 3, text.encode("utf-8"), 500)
if result != 0:
    sys.exit(f"not recorded: {os.strerror(-result)}")
print("recorded")
