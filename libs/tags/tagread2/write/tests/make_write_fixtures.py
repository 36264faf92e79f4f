#!/usr/bin/env python3
"""Sources for the writer tests that ImageMagick and exiftool cannot make.

usage: make_write_fixtures.py OUTDIR

odd_values.tif  a TIFF whose tags hold FLOAT and DOUBLE values and a 4-byte
                ASCII value without its terminating zero
packed.krf      a 12-bit camera raw file, two fields in four strips
"""
import os
import struct
import sys


class Tiff:
    """A TIFF structure laid out front to back: IFDs and their values."""

    def __init__(self, order="II", magic=42):
        self.e = "<" if order == "II" else ">"
        self.data = bytearray(order.encode() + struct.pack(self.e + "HI", magic, 8))

    def blob(self, data):
        at = len(self.data)
        self.data += data + b"\0" * (len(data) % 2)
        return at

    def ifd(self, entries):
        """entries: (tag, type, count, value bytes or an int offset)."""
        at = len(self.data)
        size = 2 + 12 * len(entries) + 4
        tail = at + size
        head, values = struct.pack(self.e + "H", len(entries)), b""
        for tag, typ, count, value in sorted(entries, key=lambda x: x[0]):
            if isinstance(value, int):
                field = struct.pack(self.e + "I", value)
            elif len(value) <= 4:
                field = value.ljust(4, b"\0")
            else:
                field = struct.pack(self.e + "I", tail + len(values))
                values += value + b"\0" * (len(value) % 2)
            head += struct.pack(self.e + "HHI", tag, typ, count) + field
        self.data += head + b"\0\0\0\0" + values
        return at

    def pack(self, fmt, *v):
        return struct.pack(self.e + fmt, *v)


def odd_values(path):
    w, h = 16, 8
    t = Tiff("II")
    pixels = bytes((x * 16) & 0xFF for x in range(w * h * 3))
    # IFD0 first, its strip and the Exif IFD behind.
    exif_entries = [
        (0x9000, 7, 4, b"0220"),
        (0x9999, 11, 2, t.pack("2f", 1.5, -2.25)),
        (0x999A, 12, 1, t.pack("d", 3.125)),
    ]
    ifd0_size = 2 + 12 * 11 + 4
    strip_at = 8 + ifd0_size + 6 + 8 + 8   # behind IFD0, its BitsPerSample and rationals
    exif_at = strip_at + len(pixels)
    t.ifd([
        (0x100, 3, 1, t.pack("H", w)), (0x101, 3, 1, t.pack("H", h)),
        (0x102, 3, 3, t.pack("3H", 8, 8, 8)), (0x106, 3, 1, t.pack("H", 2)),
        (0x111, 4, 1, strip_at), (0x115, 3, 1, t.pack("H", 3)),
        (0x117, 4, 1, len(pixels)), (0x11A, 5, 1, t.pack("2I", 72, 1)),
        (0x11B, 5, 1, t.pack("2I", 72, 1)), (0x13B, 2, 4, b"ABCD"),
        (0x8769, 4, 1, exif_at),
    ])
    assert len(t.data) == strip_at, (len(t.data), strip_at)
    t.data += pixels
    t.ifd(exif_entries)
    with open(path, "wb") as f:
        f.write(t.data)


def sample(x, y):
    return (x * 37 + y * 101) & 0xFFF


def packed_raw(path, order="II"):
    """Rows 0, 2, 4... in strips 1 and 2, rows 1, 3, 5... in strips 3 and 4;
    two 12-bit samples in three bytes."""
    w, h, fields, strips = 16, 8, 2, 4
    t = Tiff(order, magic=0x4F52)
    rows_per_strip = h // strips
    strip_data = []
    for g in range(fields):
        rows = list(range(g, h, fields))
        for k in range(strips // fields):
            chunk = b""
            for y in rows[k * rows_per_strip:(k + 1) * rows_per_strip]:
                for x in range(0, w, 2):
                    a, b = sample(x, y), sample(x + 1, y)
                    chunk += bytes([a >> 4, ((a & 0xF) << 4) | (b >> 8), b & 0xFF])
            strip_data.append(chunk)
    ifd0_entries = 11
    ifd0_at = 8
    ifd0_size = 2 + 12 * ifd0_entries + 4
    offsets_at = ifd0_at + ifd0_size + 8    # behind IFD0 and the maker name
    counts_at = offsets_at + 16
    exif_at = counts_at + 16
    exif_size = 2 + 12 * 2 + 4
    maker_at = exif_at + exif_size
    maker_ifd = t.pack("H", 1) + t.pack("HHI", 0x103F, 3, 1) + t.pack("H", fields) + b"\0\0" + b"\0" * 4
    maker = b"NORVA\0" + t.pack("H", 1) + maker_ifd
    data_at = maker_at + len(maker)
    offs, at = [], data_at
    for s in strip_data:
        offs.append(at)
        at += len(s)
    t.ifd([
        (0x100, 4, 1, w), (0x101, 4, 1, h), (0x102, 3, 1, t.pack("H", 12)),
        (0x103, 3, 1, t.pack("H", 1)), (0x106, 3, 1, t.pack("H", 32803)),
        (0x10F, 2, 8, b"NORVANE\0"), (0x111, 4, 4, offsets_at),
        (0x115, 3, 1, t.pack("H", 1)), (0x116, 4, 1, rows_per_strip),
        (0x117, 4, 4, counts_at), (0x8769, 4, 1, exif_at),
    ])
    assert len(t.data) == offsets_at
    t.data += t.pack("4I", *offs) + t.pack("4I", *[len(s) for s in strip_data])
    t.ifd([(0x9000, 7, 4, b"0220"), (0x927C, 7, len(maker), maker_at)])
    assert len(t.data) == maker_at
    t.data += maker
    assert len(t.data) == data_at
    for s in strip_data:
        t.data += s
    with open(path, "wb") as f:
        f.write(t.data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    odd_values(os.path.join(out, "odd_values.tif"))
    packed_raw(os.path.join(out, "packed.krf"), "II")
    packed_raw(os.path.join(out, "packed_mm.krf"), "MM")


if __name__ == "__main__":
    main()
