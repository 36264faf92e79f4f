#!/usr/bin/env python3
"""Sources for the writer tests that ImageMagick and exiftool cannot make.

usage: make_write_fixtures.py OUTDIR

odd_values.tif  a TIFF whose tags hold FLOAT and DOUBLE values and a 4-byte
                ASCII value without its terminating zero
packed.krf      a 12-bit camera raw file, two fields in four strips
big_maker.jpg   an Exif JPEG whose maker note carries a 63,000-byte thumbnail
big_maker.tif   a TIFF whose maker note carries a 100,000-byte thumbnail
note_*.jpg      Exif JPEGs with another maker's note, one per layout (see
                NOTE_LAYOUTS); notes.json names, for each, the byte ranges of
                its TIFF block that the note reaches and that must stay put
note_*.tif      the same as TIFF files
ifd0_only.jpg   an Exif JPEG whose IFD0 has no Exif IFD; ifd0_only.tif the same
                as a TIFF; no_exif.jpg a JPEG without an Exif block
odd_*.jpg/.tif  corners of camera files (see ODD_POINTERS and odd_icc): a GPS
                pointer of count 0 into the Exif IFD, one into the middle of
                it, Exif pointers of other
                forms than one LONG, a TIFF whose ICC profile the end of the
                file cuts (odd_icc_whole.tif uncut)
"""
import json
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


# --- other makers' notes ------------------------------------------------
#
# A note is an IFD of the maker's, alone or behind a header, whose values lie
# behind it. Where its offsets count from varies: the TIFF header (the note
# cannot move), the note's first byte, or a TIFF header of its own inside
# the note. Some values lie past the note's count, and a note may hold a
# sub-IFD. A copy must keep every byte such a note reaches where it was.
NOTE_LAYOUTS = {
    # name: (byte order, header, offsets from, values past the count, sub-IFD,
    #        far away (behind the thumbnail), free bytes in front of it)
    "note_plain_ii": ("II", b"", "tiff", False, False, False, 0),
    "note_plain_mm": ("MM", b"", "tiff", False, False, False, 0),
    "note_header": ("II", b"TESTCAM\0", "tiff", False, False, True, 0),
    "note_relative": ("MM", b"TESTCAM\0\1\0", "note", False, False, False, 0),
    "note_own_tiff": ("II", b"TESTCAM\0\2\0\0\0", "inner", False, False, False, 0),
    "note_past_count": ("II", b"", "tiff", True, False, False, 0),
    "note_subifd": ("MM", b"TESTCAM\0", "tiff", False, True, False, 0),
    "note_gap": ("II", b"", "tiff", False, False, False, 0x100),
    # offsets from the note's first byte, its last value running 4 bytes
    # past its count into 10 free bytes in front of IFD1
    "note_value_past": ("II", b"", "note", False, False, False, 0, (4, 10)),
}


def note_bytes(e, header, base, note_at, past, sub, overrun=None):
    """The note placed at note_at; base is where its offsets count from;
    overrun: (bytes its last value runs past its count, free bytes behind the
    count), the free bytes returned as part of the note.
    Returns (note, the note's count, [(offset, size)] it reaches)."""
    inner = b""
    if base == "inner":
        inner = (b"II" if e == "<" else b"MM") + struct.pack(e + "HI", 42, 8)
    origin = {"tiff": 0, "note": note_at, "inner": note_at + len(header)}[base]
    ifd_at = note_at + len(header) + len(inner)
    values = [(0x0001, 2, b"Serial 0042-XY\0\0"), (0x0002, 5, struct.pack(e + "4I", 12, 10, 7, 3)),
              (0x0003, 3, struct.pack(e + "6H", 1, 2, 3, 4, 5, 6)), (0x0004, 7, bytes(range(40, 90)))]
    n = len(values) + 1 + (1 if sub else 0)
    tail = ifd_at + 2 + 12 * n + 4
    entries, blob = [(0x0000, 7, 4, b"0100")], b""
    for tag, typ, v in values:
        entries.append((tag, typ, len(v) // CTiffType.size[typ], struct.pack(e + "I", tail + len(blob) - origin)))
        blob += v
    sub_ifd = b""
    if sub:
        sub_at = tail + len(blob)
        sub_val_at = sub_at + 2 + 12 + 4
        entries.append((0x0010, 4, 1, struct.pack(e + "I", sub_at - origin)))
        sub_ifd = struct.pack(e + "HHHII", 1, 0x0001, 2, 12, sub_val_at - origin) + b"\0" * 4 + b"Inner value\0"
    entries.sort()
    body = struct.pack(e + "H", n) + b"".join(struct.pack(e + "HHI", t, ty, c) + f for t, ty, c, f in entries)
    body += b"\0" * 4 + blob + sub_ifd
    note = header + inner + body
    count = len(note)
    if past:
        # The count covers the IFD only; the values lie behind it.
        count = len(header) + len(inner) + 2 + 12 * n + 4
    if overrun:
        count = len(note) - overrun[0]
        note += b"\0" * (overrun[1] - overrun[0])
    return note, count, [(note_at, len(note))]


class CTiffType:
    size = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1}


def note_tiff(order, layout, thumb, strip=None):
    """IFD0, the Exif IFD, the note, IFD1 with a thumbnail (JPEG) or a
    strip (TIFF); a far note lies behind everything else."""
    _, header, base, past, sub, far, gap = layout[:7]
    overrun = layout[7] if len(layout) > 7 else None
    t = Tiff(order)
    e = t.e
    ifd0 = [(0x10F, 2, 10, b"Testmaker\0"), (0x110, 2, 8, b"TM-1000\0"),
            (0x11A, 5, 1, t.pack("2I", 72, 1)), (0x11B, 5, 1, t.pack("2I", 72, 1)),
            (0x128, 3, 1, t.pack("H", 2)), (0x8769, 4, 1, 0)]
    if strip:
        w, h, pixels = strip
        ifd0 += [(0x100, 3, 1, t.pack("H", w)), (0x101, 3, 1, t.pack("H", h)),
                 (0x102, 3, 3, t.pack("3H", 8, 8, 8)), (0x103, 3, 1, t.pack("H", 1)),
                 (0x106, 3, 1, t.pack("H", 2)), (0x115, 3, 1, t.pack("H", 3)),
                 (0x116, 3, 1, t.pack("H", h)), (0x117, 4, 1, len(pixels)), (0x111, 4, 1, 0)]
    exif = [(0x9000, 7, 4, b"0230"), (0x9003, 2, 20, b"2024:05:06 07:08:09\0"),
            (0x9004, 2, 20, b"2024:05:06 07:08:10\0"), (0x829A, 5, 1, t.pack("2I", 1, 250)),
            (0xA002, 4, 1, t.pack("I", 64)), (0xA003, 4, 1, t.pack("I", 48)), (0x927C, 7, 0, 0)]
    exif_at = 8 + ifd_size(ifd0)
    after_exif = exif_at + ifd_size(exif)
    ifd1 = [(0x103, 3, 1, t.pack("H", 6)), (0x201, 4, 1, 0), (0x202, 4, 1, len(thumb or b""))] if thumb else []
    if far:
        ifd1_at = after_exif
        thumb_at = ifd1_at + ifd_size(ifd1) if ifd1 else after_exif
        note_at = thumb_at + len(thumb or b"") + 0x200
        note_at += note_at % 2
    else:
        note_at = after_exif + gap
    note, count, reach = note_bytes(e, header, base, note_at, past, sub, overrun)
    if not far:
        ifd1_at = note_at + len(note) + len(note) % 2
        thumb_at = ifd1_at + (ifd_size(ifd1) if ifd1 else 0)
    strip_at = thumb_at + len(thumb or b"") if not far else note_at + len(note) + len(note) % 2
    ifd0 = [(tag, typ, n, exif_at if tag == 0x8769 else strip_at if tag == 0x111 else v) for tag, typ, n, v in ifd0]
    exif = [(tag, typ, count, note_at) if tag == 0x927C else (tag, typ, n, v) for tag, typ, n, v in exif]
    ifd1 = [(tag, typ, n, thumb_at) if tag == 0x201 else (tag, typ, n, v) for tag, typ, n, v in ifd1]
    t.ifd(ifd0)
    # IFD0's next link names IFD1.
    if ifd1:
        struct.pack_into(e + "I", t.data, 8 + 2 + 12 * len(ifd0), ifd1_at)
    assert len(t.data) == exif_at
    t.ifd(exif)
    assert len(t.data) == after_exif
    def put_note():
        t.data.extend(b"\0" * (note_at - len(t.data)))
        t.data.extend(note + b"\0" * (len(note) % 2))
    if not far:
        put_note()
    if ifd1:
        assert len(t.data) == ifd1_at, (len(t.data), ifd1_at)
        t.ifd(ifd1)
        t.data.extend(thumb)
    if far:
        put_note()
    if strip:
        assert len(t.data) == strip_at
        t.data.extend(strip[2])
    return bytes(t.data), reach


def foreign_notes(out):
    base = subprocess.run(["convert", "-size", "64x48", "gradient:red-blue", "-quality", "80", "jpg:-"],
                          check=True, capture_output=True).stdout
    thumb = subprocess.run(["convert", "-size", "16x12", "gradient:red-blue", "-quality", "60", "jpg:-"],
                           check=True, capture_output=True).stdout
    p = 2
    while base[p] == 0xFF and 0xE0 <= base[p + 1] <= 0xEF:
        p += 2 + struct.unpack(">H", base[p + 2:p + 4])[0]
    reaches = {}
    for name, layout in NOTE_LAYOUTS.items():
        tiff, reach = note_tiff(layout[0], layout, thumb)
        app1 = b"\xFF\xE1" + struct.pack(">H", len(tiff) + 8) + b"Exif\0\0" + tiff
        data = b"\xFF\xD8" + app1 + base[p:]
        if name == "note_plain_ii":
            # A camera's larger preview behind the end of the picture.
            data += b"\xFF\xD8" + bytes((i * 13) & 0xFF for i in range(10240)) + b"\xFF\xD9"
        with open(os.path.join(out, name + ".jpg"), "wb") as f:
            f.write(data)
        reaches[name + ".jpg"] = reach
        pixels = bytes((x * 5) & 0xFF for x in range(8 * 6 * 3))
        tiff, reach = note_tiff(layout[0], layout, None, (8, 6, pixels))
        with open(os.path.join(out, name + ".tif"), "wb") as f:
            f.write(tiff)
        reaches[name + ".tif"] = reach
    with open(os.path.join(out, "notes.json"), "w") as f:
        json.dump(reaches, f, indent=1)


def ifd0_only(out):
    base = subprocess.run(["convert", "-size", "64x48", "gradient:red-blue", "-quality", "80", "jpg:-"],
                          check=True, capture_output=True).stdout
    with open(os.path.join(out, "no_exif.jpg"), "wb") as f:
        f.write(base)
    p = 2
    while base[p] == 0xFF and 0xE0 <= base[p + 1] <= 0xEF:
        p += 2 + struct.unpack(">H", base[p + 2:p + 4])[0]
    t = Tiff("MM")
    t.ifd([(0x10F, 2, 10, b"Testmaker\0"), (0x11A, 5, 1, t.pack("2I", 72, 1)),
           (0x11B, 5, 1, t.pack("2I", 72, 1)), (0x128, 3, 1, t.pack("H", 2)), (0x213, 3, 1, t.pack("H", 1))])
    app1 = b"\xFF\xE1" + struct.pack(">H", len(t.data) + 8) + b"Exif\0\0" + bytes(t.data)
    with open(os.path.join(out, "ifd0_only.jpg"), "wb") as f:
        f.write(b"\xFF\xD8" + app1 + base[p:])
    w, h = 8, 6
    pixels = bytes((x * 3) & 0xFF for x in range(w * h * 3))
    t = Tiff("II")
    entries = [(0x100, 3, 1, t.pack("H", w)), (0x101, 3, 1, t.pack("H", h)),
               (0x102, 3, 3, t.pack("3H", 8, 8, 8)), (0x103, 3, 1, t.pack("H", 1)),
               (0x106, 3, 1, t.pack("H", 2)), (0x10F, 2, 10, b"Testmaker\0"), (0x111, 4, 1, 0),
               (0x115, 3, 1, t.pack("H", 3)), (0x116, 3, 1, t.pack("H", h)), (0x117, 4, 1, len(pixels))]
    strip_at = 8 + ifd_size(entries)
    t.ifd([(tag, typ, n, strip_at if tag == 0x111 else v) for tag, typ, n, v in entries])
    t.data += pixels
    with open(os.path.join(out, "ifd0_only.tif"), "wb") as f:
        f.write(t.data)


# Pointer entries of IFD0 in the odd_ fixtures: name: (Exif pointer type,
# count), and the GPS pointer's (type, count[, bytes past the Exif IFD]) or
# None. Every pointer names the Exif IFD (or a byte behind its start).
ODD_POINTERS = {
    "odd_gps_count0": ((4, 1), (4, 0)),
    "odd_gps_stray": ((4, 1), (4, 1, 1)),
    "odd_exif_short": ((3, 1), None),
    "odd_exif_ascii": ((2, 4), None),
    "odd_exif_long2": ((4, 2), None),
    "odd_exif_count0": ((4, 0), None),
}


def jpeg_body():
    """A small JPEG's segments behind its APPn segments."""
    base = subprocess.run(["convert", "-size", "64x48", "gradient:red-blue", "-quality", "80", "jpg:-"],
                          check=True, capture_output=True).stdout
    p = 2
    while base[p] == 0xFF and 0xE0 <= base[p + 1] <= 0xEF:
        p += 2 + struct.unpack(">H", base[p + 2:p + 4])[0]
    return base[p:]


def odd_pointers(out):
    body = jpeg_body()
    for name, (exif_form, gps_form) in ODD_POINTERS.items():
        t = Tiff("II")
        # A phone's Exif IFD of 15 entries.
        exif = [(0x829A, 5, 1, t.pack("2I", 1, 250)), (0x829D, 5, 1, t.pack("2I", 28, 10)),
                (0x8827, 3, 1, t.pack("H", 100)), (0x9000, 7, 4, b"0230"),
                (0x9003, 2, 20, b"2024:05:06 07:08:09\0"), (0x9004, 2, 20, b"2024:05:06 07:08:10\0"),
                (0x9101, 7, 4, b"\1\2\3\0"), (0x9201, 10, 1, t.pack("2i", 8, 1)),
                (0x9202, 5, 1, t.pack("2I", 3, 1)), (0x9204, 10, 1, t.pack("2i", 0, 1)),
                (0x9207, 3, 1, t.pack("H", 5)), (0x9209, 3, 1, t.pack("H", 16)),
                (0x920A, 5, 1, t.pack("2I", 47, 10)), (0xA001, 3, 1, t.pack("H", 1)),
                (0xA002, 4, 1, t.pack("I", 64))]
        ifd0 = [(0x10F, 2, 10, b"Testmaker\0"), (0x110, 2, 8, b"TM-1000\0"),
                (0x11A, 5, 1, t.pack("2I", 72, 1)), (0x11B, 5, 1, t.pack("2I", 72, 1)),
                (0x128, 3, 1, t.pack("H", 2)), (0x213, 3, 1, t.pack("H", 1))]
        forms = [(0x8769, exif_form)] + ([(0x8825, gps_form)] if gps_form else [])
        exif_at = 8 + ifd_size(ifd0 + [(tag, 4, 1, 0) for tag, _ in forms])
        for tag, (typ, count, *shift) in forms:
            # The offset in the value field, whatever the form.
            at = exif_at + sum(shift)
            ifd0.append((tag, typ, count, t.pack("HH", at, 0) if typ == 3 else at))
        t.ifd(ifd0)
        assert len(t.data) == exif_at
        t.ifd(exif)
        app1 = b"\xFF\xE1" + struct.pack(">H", len(t.data) + 8) + b"Exif\0\0" + bytes(t.data)
        with open(os.path.join(out, name + ".jpg"), "wb") as f:
            f.write(b"\xFF\xD8" + app1 + body)


def odd_icc(out):
    """An Exif TIFF whose ICC profile lies last; the file cut in its middle."""
    w, h = 8, 6
    pixels = bytes((x * 7) & 0xFF for x in range(w * h * 3))
    icc = bytearray(600)
    struct.pack_into(">I", icc, 0, len(icc))
    struct.pack_into(">I", icc, 8, 0x02100000)
    icc[12:24] = b"mntrRGB XYZ "
    icc[36:40] = b"acsp"
    t = Tiff("II")
    ifd0 = [(0x100, 3, 1, t.pack("H", w)), (0x101, 3, 1, t.pack("H", h)),
            (0x102, 3, 3, t.pack("3H", 8, 8, 8)), (0x103, 3, 1, t.pack("H", 1)),
            (0x106, 3, 1, t.pack("H", 2)), (0x10F, 2, 10, b"Testmaker\0"), (0x111, 4, 1, 0),
            (0x115, 3, 1, t.pack("H", 3)), (0x116, 3, 1, t.pack("H", h)),
            (0x117, 4, 1, len(pixels)), (0x8769, 4, 1, 0), (0x8773, 7, len(icc), 0)]
    exif = [(0x9000, 7, 4, b"0230"), (0x9003, 2, 20, b"2024:05:06 07:08:09\0")]
    exif_at = 8 + ifd_size(ifd0)
    strip_at = exif_at + ifd_size(exif)
    icc_at = strip_at + len(pixels)
    t.ifd([(tag, typ, n, {0x111: strip_at, 0x8769: exif_at, 0x8773: icc_at}.get(tag, v))
           for tag, typ, n, v in ifd0])
    assert len(t.data) == exif_at
    t.ifd(exif)
    assert len(t.data) == strip_at
    t.data += pixels + icc
    with open(os.path.join(out, "odd_icc_whole.tif"), "wb") as f:
        f.write(t.data)
    with open(os.path.join(out, "odd_icc_cut.tif"), "wb") as f:
        f.write(t.data[:icc_at + len(icc) // 2])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    odd_values(os.path.join(out, "odd_values.tif"))
    packed_raw(os.path.join(out, "packed.krf"), "II")
    packed_raw(os.path.join(out, "packed_mm.krf"), "MM")
    big_maker(out)
    foreign_notes(out)
    ifd0_only(out)
    odd_pointers(out)
    odd_icc(out)


if __name__ == "__main__":
    main()
