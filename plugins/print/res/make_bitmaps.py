#!/usr/bin/env python3
"""The print plug-in's pictures, written as 24-bit BMP files into the given
folder: IDB_HEADER and IDB_FOOTER (120 x 100, a page sketch with its band at
the top or the bottom) and the compensation logo IDB_PIM_LOGO_C (colour) and
IDB_PIM_LOGO_M (mask: black where the logo is, white around it)."""
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom first
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54) + header + data)


def sketch(band_top):
    def pixel(x, y):
        page = 30 <= x < 90 and 8 <= y < 92
        if not page:
            return (236, 238, 241)
        if x in (30, 89) or y in (8, 91):
            return (96, 96, 96)
        band = 12 <= y < 26 if band_top else 74 <= y < 88
        if band and 34 <= x < 86:
            return (40, 120, 190)
        if 34 <= x < 86 and 30 <= y < 70 and (y - 30) % 8 < 4:
            return (200, 200, 200)
        return (255, 255, 255)
    return pixel


def inside_logo(x, y):
    return (x - 23.5) ** 2 + (y - 23.5) ** 2 <= 22 ** 2


def logo(x, y):
    if not inside_logo(x, y):
        return (0, 0, 0)  # drawn with SRCPAINT over the masked background
    return (30, 110, 180) if y < 24 else (220, 150, 30)


def mask(x, y):
    return (0, 0, 0) if inside_logo(x, y) else (255, 255, 255)


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
write_bmp(os.path.join(out, "header.bmp"), 120, 100, sketch(True))
write_bmp(os.path.join(out, "footer.bmp"), 120, 100, sketch(False))
write_bmp(os.path.join(out, "pim_logo_c.bmp"), 48, 48, logo)
write_bmp(os.path.join(out, "pim_logo_m.bmp"), 48, 48, mask)
