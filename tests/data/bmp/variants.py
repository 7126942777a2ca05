#!/usr/bin/env python3
"""Writes the BMP variants of tests/bitmap_file_test.cpp into variants/.

Each NAME.bmp comes with NAME.rgb: its pixels as 8-bit R, G, B, rows top down,
as ImageMagick decodes them (`convert NAME.bmp -depth 8 rgb:-`) where
ImageMagick reads the file and agrees with the colours this writer put in, or
else the writer's own colours. variants/list.txt names every file with its
size and where its .rgb came from; the ImageMagick fixtures of make.sh are
listed there too, with ImageMagick's decoding.

The writer knows its colours: a channel of n bits holding v is v repeated
from the top down to fill 8 bits when n < 8 (5-bit 31 -> 255, 1-bit 1 -> 255),
and v * 255 / (2^n - 1) rounded when n >= 8.

Usage: variants.py [--check]   (--check: compare only, write nothing)
"""
import os
import random
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "variants")
rng = random.Random(14)


def widen(v, bits):
    if bits >= 8:
        m = (1 << bits) - 1
        return (v * 255 + m // 2) // m
    out, filled = 0, 0
    while filled < 8:
        out = out << bits | v
        filled += bits
    return (out >> (filled - 8)) & 0xFF


def mask_info(mask):
    if mask == 0:
        return 0, 0
    shift = (mask & -mask).bit_length() - 1
    return shift, bin(mask).count("1")


# ---- headers -------------------------------------------------------------------
def file_header(total, offset):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, offset)


def info(size, w, h, bits, comp=0, image=0, used=0, masks=(0, 0, 0, 0)):
    """A Windows info header of `size` bytes (40, 52, 56, 108, 124) or an
    OS/2 2.x header (16..64) with the same leading fields."""
    full = struct.pack("<IiiHHIIiiII", size, w, h, 1, bits, comp, image, 2835, 2835, used, 0)
    full += struct.pack("<IIII", *masks)
    if size == 108 or size == 124:
        full += b"BGRs" + bytes(36) + bytes(12)  # colour space (ignored), endpoints, gamma
        if size == 124:
            full += struct.pack("<IIII", 4, 0, 0, 0)  # intent, profile (none)
    full = full.ljust(size, b"\0")
    return full[:size]


def core(w, h, bits):
    return struct.pack("<IHHHH", 12, w, h, 1, bits)


def assemble(header, table, pixels, after_header=b""):
    offset = 14 + len(header) + len(after_header) + len(table)
    return file_header(offset + len(pixels), offset) + header + after_header + table + pixels


def pack_rows(rows, bits, top_down=False):
    """rows: top down, each a list of raw pixel values of `bits` bits."""
    out = b""
    for row in rows if top_down else rows[::-1]:
        if bits >= 8:
            b = b"".join(v.to_bytes(bits // 8, "little") for v in row)
        else:
            acc, n, b = 0, 0, bytearray()
            for v in row:
                acc = acc << bits | v
                n += bits
                if n == 8:
                    b.append(acc)
                    acc, n = 0, 0
            if n:
                b.append(acc << (8 - n))
            b = bytes(b)
        out += b.ljust((len(b) + 3) // 4 * 4, b"\0")
    return out


def table_bytes(colours, entry=4):
    return b"".join(bytes([b, g, r]) + (b"\0" if entry == 4 else b"") for r, g, b in colours)


def random_colours(n):
    return [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(n)]


# ---- the variants ----------------------------------------------------------------
variants = {}  # name -> (bytes, width, height, expected rows of (r, g, b))


def indexed(name, bits, w=7, h=5, table_size=None, header="info", top_down=False, used=None):
    full = 1 << bits
    n = full if table_size is None else table_size
    colours = random_colours(n)
    # Every index appears, past the table too when the table is short.
    rows = [[(y * w + x) * 7 % full for x in range(w)] for y in range(h)]
    expected = [[colours[v] if v < n else (0, 0, 0) for v in row] for row in rows]
    pixels = pack_rows(rows, bits, top_down)
    if header == "core":
        data = assemble(core(w, h, bits), table_bytes(colours, 3), pixels)
    else:
        size = {"info": 40, "os2-16": 16, "os2-64": 64, "v5": 124}[header]
        if used is None:
            used = 0 if n == full or size == 16 else n
        data = assemble(info(size, w, -h if top_down else h, bits, used=used), table_bytes(colours), pixels)
    variants[name] = (data, w, h, expected)


def fields(name, bits, masks, header=40, comp=3, w=9, h=4, top_down=False):
    """Bit-field pixels: masks (r, g, b) or (r, g, b, a); alpha gets random bits."""
    r, g, b = masks[:3]
    a = masks[3] if len(masks) > 3 else 0
    rows, expected = [], []
    for y in range(h):
        row, exp = [], []
        for x in range(w):
            v, colour = 0, []
            for k, m in enumerate((r, g, b)):
                shift, n = mask_info(m)
                if n == 0:
                    colour.append(0)
                    continue
                # Corners hold the extremes; the rest is random.
                raw = (1 << n) - 1 if (x + y + k) % 5 == 0 else 0 if (x + 2 * y + k) % 7 == 0 else rng.randrange(1 << n)
                v |= raw << shift
                colour.append(widen(raw, n))
            v |= rng.getrandbits(32) & a
            row.append(v)
            exp.append(tuple(colour))
        rows.append(row)
        expected.append(exp)
    pixels = pack_rows(rows, bits, top_down)
    mask4 = (r, g, b, a)
    height = -h if top_down else h
    if header == 40:
        after = struct.pack("<IIII" if comp == 6 else "<III", *(mask4 if comp == 6 else mask4[:3]))
        data = assemble(info(40, w, height, bits, comp), b"", pixels, after)
    else:
        data = assemble(info(header, w, height, bits, comp, masks=mask4), b"", pixels)
    variants[name] = (data, w, h, expected)


def default_true(name, bits, header=40, top_down=False, w=7, h=5, os2=False):
    rows, expected = [], []
    for y in range(h):
        row, exp = [], []
        for x in range(w):
            if bits == 16:
                c = [rng.randrange(32) for _ in range(3)]
                c[(x + y) % 3] = 31 if (x + y) % 4 == 0 else c[(x + y) % 3]
                row.append(c[0] << 10 | c[1] << 5 | c[2] | (rng.randrange(2) << 15 if x % 2 else 0))
                exp.append(tuple(widen(v, 5) for v in c))
            else:
                c = random_colours(1)[0]
                raw = c[0] << 16 | c[1] << 8 | c[2]
                row.append(raw | (rng.randrange(256) << 24 if bits == 32 else 0))
                exp.append(c)
        rows.append(row)
        expected.append(exp)
    pixels = pack_rows(rows, bits, top_down)
    height = -h if top_down else h
    if header == 12:
        head = core(w, h, bits)
    else:
        # A V4/V5 header with masks but no bit fields: the masks mean nothing.
        head = info(header, w, height, bits, masks=(0xFF, 0xFF00, 0xFF0000, 0) if header >= 108 else (0, 0, 0, 0))
    variants[name] = (assemble(head, b"", pixels), w, h, expected)


def rle(name, four, w=13, h=6, header=40):
    """A stream of every kind of op: runs (cut at the row's end), absolute runs
    of odd and even length, deltas, an end of line mid-row and an end of bitmap
    before the top row. Pixels it never reaches are index 0."""
    bits = 4 if four else 8
    n = 16 if four else 40
    colours = random_colours(n)
    grid = [[0] * w for _ in range(h)]  # bottom-up rows
    x = y = 0
    out = bytearray()

    def put(v):
        nonlocal x
        if x < w:
            grid[y][x] = v
        x += 1

    def run(count, a, b=None):
        out.extend([count, a if not four else (a << 4 | (a if b is None else b))])
        for i in range(count):
            if x >= w:
                break
            put(a if not four or i % 2 == 0 else (a if b is None else b))

    def absolute(values):
        out.extend([0, len(values)])
        if four:
            packed = [values[i] << 4 | (values[i + 1] if i + 1 < len(values) else 0) for i in range(0, len(values), 2)]
        else:
            packed = list(values)
        if len(packed) % 2:
            packed.append(0)
        out.extend(packed)
        for v in values:
            put(v)

    def eol():
        nonlocal x, y
        out.extend([0, 0])
        x, y = 0, y + 1

    def delta(dx, dy):
        nonlocal x, y
        out.extend([0, 2, dx, dy])
        x, y = x + dx, y + dy

    pick = lambda: rng.randrange(1, n)
    run(4, pick(), pick() if four else None)
    absolute([pick() for _ in range(5)])
    run(20, pick())  # past the row's end: cut
    eol()
    absolute([pick() for _ in range(6)])
    delta(3, 1)       # to the next row, three pixels in
    run(3, pick())
    absolute([pick() for _ in range(3)])
    eol()
    run(w, pick(), pick() if four else None)
    eol()
    delta(5, 0)
    run(2, pick())
    eol()
    absolute([pick() for _ in range(w)])
    out.extend([0, 1])  # end of bitmap: the top row is never reached
    expected = [[colours[v] for v in row] for row in grid[::-1]]
    comp = 2 if four else 1
    if header == 64:
        head = info(64, w, h, bits, comp, len(out), n)
    else:
        head = info(40, w, h, bits, comp, len(out), n)
    variants[name] = (assemble(head, table_bytes(colours), bytes(out)), w, h, expected)


def make_all():
    for bits in (1, 2, 4, 8):
        indexed(f"pal{bits}", bits)
    indexed("pal2_top_down", 2, top_down=True)
    indexed("pal8_top_down", 8, top_down=True, w=6, h=3)
    indexed("pal4_short_table", 4, table_size=5)
    indexed("pal8_short_table", 8, table_size=20, w=16, h=3)
    indexed("pal1_core", 1, header="core")
    indexed("pal8_core", 8, header="core")
    indexed("pal4_core_short_table", 4, header="core", table_size=6)
    indexed("pal8_os2_16", 8, header="os2-16")
    indexed("pal4_os2_64", 4, header="os2-64")
    indexed("pal8_v5", 8, header="v5", w=5, h=5)
    rle("rle8", False)
    rle("rle4", True)
    rle("rle8_os2_64", False, header=64)
    default_true("rgb16_555", 16)
    default_true("rgb24", 24)
    default_true("rgb24_top_down", 24, top_down=True)
    default_true("rgb24_core", 24, header=12)
    default_true("rgb32", 32)
    default_true("rgb32_top_down_v4", 32, header=108, top_down=True)
    default_true("rgb32_v5_masks_unused", 32, header=124)
    fields("rgb16_565", 16, (0xF800, 0x07E0, 0x001F))
    fields("rgb16_444", 16, (0x0F00, 0x00F0, 0x000F))
    fields("rgb16_4444_alpha", 16, (0x0F00, 0x00F0, 0x000F, 0xF000), comp=6)
    fields("rgb16_1_5_10", 16, (0x8000, 0x7C00, 0x03FF))
    fields("rgb16_565_top_down_v4", 16, (0xF800, 0x07E0, 0x001F), header=108, top_down=True)
    fields("rgb32_red_top_12_12", 32, (0xFF000000, 0x00FFF000, 0x00000FFF))
    fields("rgb32_10_10_10_2", 32, (0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000))
    fields("rgb32_11_11_10", 32, (0xFFE00000, 0x001FFC00, 0x000003FF))
    fields("rgb32_bgr_52", 32, (0x000000FF, 0x0000FF00, 0x00FF0000), header=52)
    fields("rgb32_abgr_56", 32, (0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF), header=56, comp=6)
    fields("rgb32_1_3_7_v5", 32, (0x1, 0xE, 0x7F0), header=124)
    fields("rgb32_16_16_0", 32, (0xFFFF0000, 0x0000FFFF, 0), header=108)
    fields("rgb32_9_6_2_alpha40", 32, (0x1FF << 20, 0x3F << 8, 0x3, 0xFC), comp=6)


def imagemagick(path):
    try:
        r = subprocess.run(["convert", os.path.basename(path), "-depth", "8", "rgb:-"], capture_output=True,
                           timeout=60, cwd=os.path.dirname(path))
    except (OSError, subprocess.TimeoutExpired):
        return None, "not run"
    if r.returncode != 0 or not r.stdout:
        return None, "refused: " + r.stderr.decode(errors="replace").strip().splitlines()[0] if r.stderr else "refused"
    return r.stdout, r.stderr.decode(errors="replace").strip()


def main():
    check = "--check" in sys.argv
    make_all()
    os.makedirs(OUT, exist_ok=True)
    lines = ["# name width height source(imagemagick|writer): note"]
    for name, (data, w, h, expected) in variants.items():
        path = os.path.join(OUT, name + ".bmp")
        mine = bytes(c for row in expected for px in row for c in px)
        assert len(mine) == w * h * 3
        if not check:
            with open(path, "wb") as f:
                f.write(data)
        theirs, note = imagemagick(path)
        if theirs == mine:
            source, note = "imagemagick", "agrees with the writer"
        else:
            source = "writer"
            if theirs is not None:
                diff = sum(1 for i in range(0, len(mine), 3) if mine[i:i + 3] != theirs[i:i + 3]) if len(theirs) == len(mine) else -1
                note = f"ImageMagick differs on {diff} of {w * h} pixels" + (f" ({note})" if note else "")
        lines.append(f"{name} {w} {h} {source}: {note}")
        if not check:
            with open(os.path.join(OUT, name + ".rgb"), "wb") as f:
                f.write(theirs if source == "imagemagick" else mine)
    # The ImageMagick fixtures of make.sh, as ImageMagick reads them.
    for name in sorted(os.listdir(HERE)):
        if not name.endswith(".bmp"):
            continue
        path = os.path.join(HERE, name)
        theirs, note = imagemagick(path)
        w, h = struct.unpack("<ii", open(path, "rb").read()[18:26]) if open(path, "rb").read()[14] != 12 else struct.unpack("<HH", open(path, "rb").read()[18:22])
        lines.append(f"../{name[:-4]} {w} {abs(h)} imagemagick: made by make.sh")
        if not check:
            with open(os.path.join(OUT, name[:-4] + ".rgb"), "wb") as f:
                f.write(theirs)
    listing = "\n".join(lines) + "\n"
    print(listing, end="")
    if not check:
        with open(os.path.join(OUT, "list.txt"), "w") as f:
            f.write(listing)


if __name__ == "__main__":
    main()
