#!/usr/bin/env python3
"""Writes a small 24-bit BMP of distinct pixels and ImageMagick's turns of
it by 90, 180 and 270 degrees, for the picture routine tests."""
import os
import struct
import subprocess
import sys


def write_bmp(path, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def main(out):
    os.makedirs(out, exist_ok=True)
    src = os.path.join(out, "src.bmp")
    write_bmp(src, 7, 5, lambda x, y: (x * 30 + 10, y * 40 + 20, (x * 7 + y * 13) % 256))
    for angle in (90, 180, 270):
        subprocess.run(["convert", src, "-rotate", str(angle), "-type", "TrueColor",
                        "BMP3:" + os.path.join(out, "r%d.bmp" % angle)], check=True)


if __name__ == "__main__":
    main(sys.argv[1])
