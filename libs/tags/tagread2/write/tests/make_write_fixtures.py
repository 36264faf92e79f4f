#!/usr/bin/env python3
"""Sources for the writer tests that ImageMagick and exiftool cannot make.

usage: make_write_fixtures.py OUTDIR

odd_values.tif  a TIFF whose tags hold FLOAT and DOUBLE values and a 4-byte
                ASCII value without its terminating zero
packed.krf      a 12-bit camera raw file, two fields in four strips
big_maker.jpg   an Exif JPEG whose maker note carries a 63,000-byte thumbnail
big_maker.tif   a TIFF whose maker note carries a 100,000-byte thumbnail
"""
import os
import struct
import subprocess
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


def ifd_size(entries):
    """The bytes Tiff.ifd writes for entries: the IFD and its out-of-line values."""
    tail = sum(len(v) + len(v) % 2 for _, _, _, v in entries if not isinstance(v, int) and len(v) > 4)
    return 2 + 12 * len(entries) + 4 + tail


def big_maker_tiff(t, thumb_size, strip=None):
    """IFD0 (with one RGB strip when strip is given), the Exif IFD and a
    maker note whose thumbnail entry holds thumb_size bytes."""
    thumb = b"\xFF\xD8" + bytes((i * 7) & 0xFF for i in range(thumb_size - 4)) + b"\xFF\xD9"
    ifd0 = [(0x10F, 2, 8, b"NORVANE\0"), (0x110, 2, 8, b"KX-900\0\0"), (0x112, 3, 1, t.pack("H", 6)),
            (0x11A, 5, 1, t.pack("2I", 72, 1)), (0x11B, 5, 1, t.pack("2I", 72, 1)),
            (0x128, 3, 1, t.pack("H", 2)), (0x213, 3, 1, t.pack("H", 1))]
    if strip:
        w, h, pixels = strip
        ifd0 += [(0x100, 3, 1, t.pack("H", w)), (0x101, 3, 1, t.pack("H", h)),
                 (0x102, 3, 3, t.pack("3H", 8, 8, 8)), (0x106, 3, 1, t.pack("H", 2)),
                 (0x115, 3, 1, t.pack("H", 3)), (0x116, 3, 1, t.pack("H", h)),
                 (0x117, 4, 1, len(pixels)), (0x111, 4, 1, 0)]
    ifd0.append((0x8769, 4, 1, 0))
    exif_at = 8 + ifd_size(ifd0)
    exif = [(0x9000, 7, 4, b"0220"), (0x9003, 2, 20, b"2024:05:06 07:08:09\0"),
            (0xA000, 7, 4, b"0100"), (0xA001, 3, 1, t.pack("H", 1)), (0x927C, 7, 0, 0)]
    maker_at = exif_at + ifd_size(exif)
    maker = [(0x0100, 7, len(thumb), 0), (0x0207, 2, 6, b"KX900\0")]
    thumb_at = maker_at + 8 + ifd_size(maker)
    strip_at = thumb_at + len(thumb)
    ifd0 = [(tag, typ, n, exif_at if tag == 0x8769 else strip_at if tag == 0x111 else v)
            for tag, typ, n, v in ifd0]
    t.ifd(ifd0)
    assert len(t.data) == exif_at, (len(t.data), exif_at)
    t.ifd([(tag, typ, n, v) if tag != 0x927C else (tag, typ, strip_at - maker_at, maker_at)
           for tag, typ, n, v in exif])
    assert len(t.data) == maker_at, (len(t.data), maker_at)
    t.data += b"NORVA\0" + t.pack("H", 1)
    t.ifd([(0x0100, 7, len(thumb), thumb_at), (0x0207, 2, 6, b"KX900\0")])
    assert len(t.data) == thumb_at
    t.data += thumb
    if strip:
        t.data += strip[2]
    return bytes(t.data)


def big_maker(out):
    base = subprocess.run(["convert", "-size", "64x48", "gradient:red-blue", "-quality", "80", "jpg:-"],
                          check=True, capture_output=True).stdout
    # The base picture's segments behind its APPn segments.
    p = 2
    while base[p] == 0xFF and 0xE0 <= base[p + 1] <= 0xEF:
        p += 2 + struct.unpack(">H", base[p + 2:p + 4])[0]
    tiff = big_maker_tiff(Tiff("II"), 63000)
    app1 = b"\xFF\xE1" + struct.pack(">H", len(tiff) + 8) + b"Exif\0\0" + tiff
    with open(os.path.join(out, "big_maker.jpg"), "wb") as f:
        f.write(b"\xFF\xD8" + app1 + base[p:])
    pixels = bytes((x * 9) & 0xFF for x in range(8 * 6 * 3))
    with open(os.path.join(out, "big_maker.tif"), "wb") as f:
        f.write(big_maker_tiff(Tiff("MM"), 100000, (8, 6, pixels)))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    odd_values(os.path.join(out, "odd_values.tif"))
    packed_raw(os.path.join(out, "packed.krf"), "II")
    packed_raw(os.path.join(out, "packed_mm.krf"), "MM")
    big_maker(out)


if __name__ == "__main__":
    main()
