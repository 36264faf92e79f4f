#!/usr/bin/env python3
"""Pictures whose Exif items are what a camera or another program might
leave: user comments of 0, 8 and 65,536 bytes, with NULs, an odd-length
UNICODE comment, a comment crafted to become markup, garbage shooting
dates.

usage: make_comments.py OUTDIR BASE.jpg

Each JPEG is BASE.jpg with an Exif APP1 segment put in after its SOI
marker; the 65,536-byte comment does not fit a JPEG segment and goes into
an uncompressed TIFF instead.
"""
import os
import struct
import sys

ASCII, LONG, UNDEFINED, SHORT, RATIONAL = 2, 4, 7, 3, 5


def tiff(entries0, exif_entries, strip=None):
    """A little-endian TIFF: IFD0 (with the Exif pointer) and the Exif IFD.
    Entries are (tag, type, bytes); values of more than 4 bytes go behind
    the IFDs."""
    out = bytearray(b"II*\0" + struct.pack("<I", 8))
    blobs = []

    def ifd_size(n):
        return 2 + 12 * n + 4

    ifd0 = list(entries0) + [(0x8769, LONG, b"\0\0\0\0")]
    exif_at = 8 + ifd_size(len(ifd0))
    data_at = exif_at + ifd_size(len(exif_entries))

    def write(entries, at_next):
        nonlocal data_at
        block = bytearray(struct.pack("<H", len(entries)))
        for tag, kind, value in sorted(entries, key=lambda e: e[0]):
            size = {ASCII: 1, UNDEFINED: 1, SHORT: 2, LONG: 4, RATIONAL: 8}[kind]
            count = len(value) // size
            if tag == 0x8769:
                value = struct.pack("<I", exif_at)
            if len(value) <= 4:
                field = value.ljust(4, b"\0")
            else:
                field = struct.pack("<I", data_at)
                blobs.append(value)
                data_at += len(value) + (len(value) & 1)
            block += struct.pack("<HHI", tag, kind, count) + field
        block += struct.pack("<I", at_next)
        return block

    out += write(ifd0, 0)
    out += write(exif_entries, 0)
    for b in blobs:
        out += b + (b"\0" if len(b) & 1 else b"")
    if strip is not None:
        # Patch StripOffsets (0x111) to where the strip lands.
        at = len(out)
        i = out.find(struct.pack("<HHI", 0x111, LONG, 1))
        out[i + 8:i + 12] = struct.pack("<I", at)
        out += strip
    return bytes(out)


def jpeg_with_exif(base, exif_entries, path):
    body = tiff([(0x112, SHORT, struct.pack("<H", 1))], exif_entries)
    app1 = b"Exif\0\0" + body
    assert len(app1) + 2 < 65536
    segment = b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1
    with open(path, "wb") as f:
        f.write(base[:2] + segment + base[2:])


def comment_entry(data):
    return (0x9286, UNDEFINED, data)


def date_entry(text):
    return (0x9003, ASCII, text + b"\0")


def main(out, base_path):
    base = open(base_path, "rb").read()
    j = lambda name, *entries: jpeg_with_exif(base, list(entries), os.path.join(out, name))  # noqa: E731
    j("comment0.jpg", comment_entry(b""))
    j("comment8.jpg", comment_entry(b"ASCII\0\0\0"))
    j("commentnul.jpg", comment_entry(b"ASCII\0\0\0  first\0hidden  "))
    j("commentodd.jpg", comment_entry(b"UNICODE\0" + "Ab".encode("utf-16-le") + b"C"))
    j("crafted.jpg", comment_entry(b"ASCII\0\0\0<script>alert(1)</script>\" onerror=\"alert(2)</TD>"),
      date_entry(b"2003:01:02 10:11:12"))
    j("baddate.jpg", date_entry(b"0000:00:00 00:00:00"))
    j("garbagedate.jpg", date_entry(b"\xff\xfe:99:99 garbage"))
    j("shortdate.jpg", (0x9003, ASCII, b"2003\0"))
    # 65,536 bytes of comment in an 8 x 8 uncompressed RGB TIFF.
    strip = bytes([200, 120, 40] * 64)
    ifd0 = [(0x100, LONG, struct.pack("<I", 8)), (0x101, LONG, struct.pack("<I", 8)),
            (0x102, SHORT, struct.pack("<HHH", 8, 8, 8)), (0x103, SHORT, struct.pack("<H", 1)),
            (0x106, SHORT, struct.pack("<H", 2)), (0x111, LONG, b"\0\0\0\0"),
            (0x115, SHORT, struct.pack("<H", 3)), (0x116, LONG, struct.pack("<I", 8)),
            (0x117, LONG, struct.pack("<I", len(strip)))]
    data = tiff(ifd0, [comment_entry(b"ASCII\0\0\0" + b"x" * 65528)], strip)
    with open(os.path.join(out, "comment64k.tif"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
