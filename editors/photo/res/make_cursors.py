#!/usr/bin/env python3
"""Writes the picture editor's five view cursors (32 x 32, monochrome, hot
spot 7, 7) and the 8 x 8 pattern of its selection outline into a folder."""
import math
import os
import struct
import sys

SIZE = 32


def blank():
    return [[None] * SIZE for _ in range(SIZE)]  # None: transparent, 0 black, 1 white


def put(img, x, y, v):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = v


def outlined(img, points):
    """Black pixels with a white rim, so the cursor shows on any picture."""
    for (x, y) in points:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE and img[y + dy][x + dx] is None:
                    img[y + dy][x + dx] = 1
    for (x, y) in points:
        put(img, x, y, 0)


def magnifier(sign):
    img = blank()
    pts = set()
    for a in range(0, 360, 3):
        pts.add((round(7 + 6 * math.cos(math.radians(a))), round(7 + 6 * math.sin(math.radians(a)))))
    for i in range(5):
        pts.add((12 + i, 12 + i))
        pts.add((13 + i, 12 + i))
    if sign in "+-":
        for i in range(4, 11):
            pts.add((i, 7))
    if sign == "+":
        for i in range(4, 11):
            pts.add((7, i))
    outlined(img, sorted(pts))
    return img


def hand():
    img = blank()
    pts = set()
    for x in range(3, 13):
        for y in (3, 13):
            pts.add((x, y))
    for y in range(3, 14):
        pts.add((3, y))
        pts.add((12, y))
    for x in (5, 7, 9):
        for y in range(1, 4):
            pts.add((x, y))
    outlined(img, sorted(pts))
    return img


def cross():
    img = blank()
    pts = [(7, i) for i in range(0, 15) if i != 7] + [(i, 7) for i in range(0, 15) if i != 7]
    outlined(img, pts)
    return img


def write_cursor(path, img):
    xor = bytearray()
    andm = bytearray()
    for y in range(SIZE - 1, -1, -1):
        xrow = 0
        arow = 0
        for x in range(SIZE):
            v = img[y][x]
            bit = 1 << (31 - x)
            if v is None:
                arow |= bit
            elif v == 1:
                xrow |= bit
        xor += struct.pack(">I", xrow)
        andm += struct.pack(">I", arow)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + xor + andm
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 7, 7, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


def write_dots(path):
    # Four black, four white; each row the one above turned left by one.
    rows = []
    for r in range(8):
        bits = [(0 if ((x + r) % 8) < 4 else 1) for x in range(8)]
        rows.append(bits)
    data = bytearray()
    for r in range(7, -1, -1):  # bottom-up
        line = bytearray()
        for x in range(0, 8, 2):
            line.append(rows[r][x] * 15 << 4 | rows[r][x + 1] * 15)
        data += line
    palette = b"".join(struct.pack("<I", (0xFFFFFF if i == 15 else 0)) for i in range(16))
    info = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 4, 0, len(data), 0, 0, 16, 0)
    off = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    with open(path, "wb") as f:
        f.write(head + info + palette + data)


def main(out):
    os.makedirs(out, exist_ok=True)
    write_cursor(os.path.join(out, "zoom.cur"), magnifier(""))
    write_cursor(os.path.join(out, "zoomin.cur"), magnifier("+"))
    write_cursor(os.path.join(out, "zoomout.cur"), magnifier("-"))
    write_cursor(os.path.join(out, "scroll.cur"), hand())
    write_cursor(os.path.join(out, "cross.cur"), cross())
    write_dots(os.path.join(out, "dotbrush.bmp"))


if __name__ == "__main__":
    main(sys.argv[1])
