#!/usr/bin/env python3
"""Writes the code page 932 table for C libraries without a CP932 converter
(musl, in the browser build), made from this machine's own converter: the C
library's iconv "CP932", called through ctypes, one character at a time as
platform/kernel/cp932.cpp calls it.

Usage: cp932_table.py OUTPUT.inc
The output defines kSingle[256] (one-byte characters) and kDouble[60][189]
(lead bytes 0x81-0x9F and 0xE0-0xFC, trail bytes 0x40-0xFC); 0xFFFF where the
converter takes no character."""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]

NONE = 0xFFFF
cd = libc.iconv_open(b"UTF-32LE", b"CP932")
if cd in (None, ctypes.c_void_p(-1).value, 2**64 - 1):
    sys.exit("cp932_table.py: this C library has no CP932 converter")


def convert(data):
    """The one code point `data` decodes to, whole, or NONE."""
    inbuf = ctypes.create_string_buffer(data, len(data))
    outbuf = ctypes.create_string_buffer(16)
    inp, outp = ctypes.c_char_p(ctypes.addressof(inbuf)), ctypes.c_char_p(ctypes.addressof(outbuf))
    inleft, outleft = ctypes.c_size_t(len(data)), ctypes.c_size_t(16)
    result = libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp), ctypes.byref(outleft))
    libc.iconv(cd, None, None, None, None)
    produced = 16 - outleft.value
    if result == 2**64 - 1 or result == 2**32 - 1 or inleft.value != 0 or produced != 4:
        return NONE
    point = int.from_bytes(outbuf.raw[:4], "little")
    if point >= NONE:
        sys.exit(f"cp932_table.py: {data.hex()} decodes to U+{point:X}, beyond the table's reach")
    return point


LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
single = [NONE if b in LEADS else convert(bytes([b])) for b in range(256)]
double = [[convert(bytes([lead, trail])) for trail in range(0x40, 0xFD)] for lead in LEADS]
# Nothing outside the table's trail bytes decodes.
for lead in LEADS:
    for trail in list(range(0x40)) + list(range(0xFD, 0x100)):
        if convert(bytes([lead, trail])) != NONE:
            sys.exit(f"cp932_table.py: {lead:02X}{trail:02X} decodes, outside the table")
libc.iconv_close(cd)


def rows(values):
    return ",\n".join("    " + ", ".join(f"0x{v:04X}" for v in values[i:i + 12]) for i in range(0, len(values), 12))


with open(sys.argv[1], "w") as out:
    out.write("// Made by scripts/cp932_table.py from the C library's iconv \"CP932\"; not edited by hand.\n")
    out.write(f"constexpr char16_t kSingle[256] = {{\n{rows(single)}}};\n")
    out.write("constexpr char16_t kDouble[60][189] = {\n")
    for lead, row in zip(LEADS, double):
        out.write(f"  {{  // 0x{lead:02X}\n{rows(row)}}},\n")
    out.write("};\n")
