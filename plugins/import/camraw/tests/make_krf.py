#!/usr/bin/env python3
"""Camera raw test files (.krf) and the pictures the reference development
makes of them.

usage: make_krf.py OUTDIR CURVEDIR            the test files
       make_krf.py --big PATH WIDTH HEIGHT    one large packed 12-bit file (benchmark)
       make_krf.py --big16 PATH WIDTH HEIGHT  the same picture as 16-bit samples

Each file has the first IFD at offset 8 (mosaic size, BitsPerSample, the
strips), the Exif IFD (output size, CFA pattern, shooting items, the maker
note) and the maker note with the development entries and a JPEG
thumbnail. Samples are 8 bits, 16 bits (12 or 16 significant, shifted up
or not) or packed 12 bits (two samples in three bytes, optionally two
fields). For every file that develops, NAME.rgb holds the reference
picture (8-bit red, green, blue, rows top down); refused files have none.
"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "libs", "tags", "tagread2", "tests"))
sys.path.insert(0, HERE)
from tiffbuild import (ASCII, LONG, RATIONAL, SHORT, SRATIONAL, SSHORT, UNDEFINED, Tiff,  # noqa: E402
                       maker_note_entry, set_long)
import camraw_ref  # noqa: E402

DATE = "2024:05:06 07:08:09"
PATTERNS = {"RGGB": [0, 1, 1, 2], "GRBG": [1, 0, 2, 1], "GBRG": [1, 2, 0, 1], "BGGR": [2, 1, 1, 0]}
RED_AT = {"RGGB": (0, 0), "GRBG": (0, 1), "GBRG": (1, 0), "BGGR": (1, 1)}


def thumbnail(tmp):
    path = os.path.join(tmp, "thumb.jpg")
    subprocess.run(["convert", "-size", "160x120", "gradient:#c03020-#2040d0", "-quality", "85",
                    "-strip", path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def scene(x, y, w, h):
    """A test scene in 0..1 per channel: gradients, hard-edged blocks that
    give the detail stage work, and a bright patch at the top right."""
    r = x / w
    g = 0.2 + 0.6 * y / h
    b = 0.5 + 0.4 * (((x // 5) + (y // 7)) % 2)
    if (x // 6 + y // 6) % 3 == 0:
        r, g = g, r
    if x > w * 0.7 and y < h * 0.3:
        r, g, b = 1.0, 0.98, 0.95
    return r, g, b


def mosaic(w, h, layout, bits, black, gains, colour=None):
    """Sensor values of the scene (or of one colour everywhere) in 0..2^bits - 1."""
    mx = (1 << bits) - 1
    pr, pc = RED_AT[layout]
    out = []
    for y in range(h):
        for x in range(w):
            r, g, b = colour or scene(x, y, w, h)
            red_row, red_col = (y & 1) == pr, (x & 1) == pc
            if red_row and red_col:
                site, v, k = 0, r, gains[0]
            elif not red_row and not red_col:
                site, v, k = 3, b, gains[1]
            else:
                site, v, k = (1 if red_row else 2), g, 1.0
            out.append(min(mx, black[site] + int(v * (mx - black[site]) / k)))
    return out


def krf(path, order="II", sample_bits=16, valid=(12, 0), layout="RGGB", size=(40, 36),
        out_size=(36, 33), black=(64, 60, 62, 66), balance=((2, 12000), (3, 9000)),
        matrix=(300, -30, -14, -20, 290, -14, -6, -40, 302), tone=1, detail_gain=128,
        chroma=None, coring=512, thumb=b"", fields=1, colour=None, truncate=0, comment=None,
        pattern=None):
    w, h = size
    bits = valid[0]
    mx = (1 << bits) - 1
    gains = tuple(a * b / 16384 for a, b in balance)
    values = mosaic(w, h, layout, bits, black, gains, colour)
    if chroma is None:
        chroma = (mx // 80, mx, mx * 3 // 4, mx, 1, 256)
    t = Tiff(order, magic=0x4F52)
    e = t.e
    # Strips: one for 8 and 16 bits; for packed 12 bits two per field.
    if sample_bits == 8:
        strips = [bytes(values)]
    elif sample_bits == 16:
        up = 16 - valid[0] - valid[1]
        strips = [b"".join(struct.pack(e + "H", (v << up) & 0xFFFF) for v in values)]
    else:
        strips = []
        rows_of = [list(range(g, h, fields)) for g in range(fields)]
        for rows in rows_of:
            half = (len(rows) + 1) // 2
            for part in (rows[:half], rows[half:]):
                chunk = bytearray()
                for y in part:
                    for x in range(0, w, 2):
                        a, b = values[y * w + x], values[y * w + x + 1]
                        chunk += bytes([a >> 4, ((a & 0xF) << 4) | (b >> 8), b & 0xFF])
                strips.append(bytes(chunk))
    n = len(strips)
    ifd0 = t.ifd([
        (0x100, LONG, [w]), (0x101, LONG, [h]), (0x102, SHORT, [sample_bits]), (0x103, SHORT, [1]),
        (0x10E, ASCII, "raw fixture"), (0x10F, ASCII, "NORVANE"), (0x110, ASCII, "KX-500 Raw"),
        (0x111, LONG, [0] * n), (0x112, SHORT, [6]), (0x115, SHORT, [1]),
        (0x116, LONG, [h]), (0x117, LONG, [len(s) for s in strips]), (0x8769, LONG, [0]),
    ])
    assert ifd0 == 8
    mn = t.maker_note([
        (0x0100, UNDEFINED, thumb), (0x0200, LONG, [3, 7, 0]), (0x0202, SHORT, [2]),
        (0x0204, RATIONAL, [(3, 2)]), (0x0205, RATIONAL, [(523, 10)]),
        (0x1011, SSHORT, list(matrix)), (0x1012, SHORT, list(black)),
        (0x1017, SHORT, list(balance[0])), (0x1018, SHORT, list(balance[1])),
        (0x1029, SHORT, [tone]), (0x102A, SSHORT, [detail_gain]), (0x102B, SHORT, list(chroma)),
        (0x102C, SHORT, list(valid)), (0x102D, SSHORT, [coring]),
        (0x102E, LONG, [out_size[0]]), (0x102F, LONG, [out_size[1]]), (0x103F, SHORT, [fields]),
    ])
    cfa = t.pack("HH", 2, 2) + bytes(pattern or PATTERNS[layout])
    if comment is None:
        comment = b"ASCII\0\0\0raw comment"
    exif = t.ifd([
        (0x829A, RATIONAL, [(1, 250)]), (0x829D, RATIONAL, [(28, 10)]), (0x8822, SHORT, [2]),
        (0x8827, SHORT, [200]), (0x9000, UNDEFINED, b"0220"), (0x9003, ASCII, DATE),
        (0x9204, SRATIONAL, [(-1, 3)]), (0x9207, SHORT, [5]), (0x9209, SHORT, [16]),
        (0x920A, RATIONAL, [(355, 10)]), (0x9286, UNDEFINED, comment),
        (0xA002, LONG, [out_size[0]]), (0xA003, LONG, [out_size[1]]), (0xA302, UNDEFINED, cfa),
        maker_note_entry(mn),
    ])
    offsets = [t.blob(s) for s in strips]
    # The offsets list lies behind IFD0; rewrite it in place.
    count = struct.unpack(e + "H", t.buf[8:10])[0]
    for i in range(count):
        p = 10 + 12 * i
        if struct.unpack(e + "H", t.buf[p:p + 2])[0] == 0x111:
            at = struct.unpack(e + "I", t.buf[p + 8:p + 12])[0] if n > 1 else None
            if at is None:
                t.buf[p + 8:p + 12] = t.pack("I", offsets[0])
            else:
                t.buf[at:at + 4 * n] = b"".join(t.pack("I", o) for o in offsets)
    set_long(t, ifd0, 0x8769, exif)
    data = t.finish(ifd0)
    if truncate:
        data = data[:len(data) - truncate]
    with open(path, "wb") as f:
        f.write(data)
    return data


def main(out, curve_dir):
    os.makedirs(out, exist_ok=True)
    curves = camraw_ref.load_curves(curve_dir)
    thumb = thumbnail(out)
    p = lambda name: os.path.join(out, name)  # noqa: E731
    files = {
        # Both byte orders and every sample layout; all four CFA layouts.
        "ii16_rggb.krf": dict(order="II", sample_bits=16, valid=(12, 0), layout="RGGB"),
        "mm16_bggr.krf": dict(order="MM", sample_bits=16, valid=(12, 4), layout="BGGR",
                              balance=((1, 12000), (3, 9000)), tone=0),
        "ii16_full_grbg.krf": dict(order="II", sample_bits=16, valid=(16, 0), layout="GRBG", tone=2,
                                   black=(1024, 960, 992, 1056), coring=4096),
        "ii8_gbrg.krf": dict(order="II", sample_bits=8, valid=(8, 0), layout="GBRG",
                             black=(4, 3, 5, 6), coring=32, tone=3),
        "mm8_odd_pattern.krf": dict(order="MM", sample_bits=8, valid=(8, 0), layout="RGGB",
                                    pattern=[0, 2, 2, 1], black=(4, 3, 5, 6), coring=32,
                                    balance=((1, 8000), (1, 9000))),
        "ii12_gbrg.krf": dict(order="II", sample_bits=12, valid=(12, 0), layout="GBRG"),
        "mm12_grbg_fields.krf": dict(order="MM", sample_bits=12, valid=(12, 0), layout="GRBG",
                                     fields=2, detail_gain=-200),
        # Strips cut short: the sites the file does not hold develop as 0.
        "ii16_short.krf": dict(order="II", sample_bits=16, valid=(12, 0), truncate=700),
        # A grey card: every site the same after black level and balance.
        "flat_grey.krf": dict(order="II", sample_bits=16, valid=(12, 0), colour=(0.4, 0.4, 0.4),
                              balance=((1, 16384), (1, 16384)), black=(64, 64, 64, 64),
                              matrix=(384, -64, -64, -32, 320, -32, 0, -128, 384)),
        # A UTF-16 user comment.
        "unicode_comment.krf": dict(comment=b"UNICODE\0" + "K\u00f6ln".encode("utf-16-le")),
        # Refused: 10-bit samples, an output larger than the mosaic allows,
        # significant bits that contradict the sample size.
        "bits10.krf": dict(sample_bits=10),
        "output_too_large.krf": dict(out_size=(38, 33)),
        "bits_contradict.krf": dict(sample_bits=16, valid=(8, 0)),
        "bits_zero.krf": dict(sample_bits=8, valid=(0, 0)),
    }
    # One uniform colour seen through each CFA layout.
    for layout in PATTERNS:
        files["colour_%s.krf" % layout.lower()] = dict(layout=layout, colour=(0.7, 0.45, 0.25))
    # The tests write files of their own into the folder; only these are
    # developed here.
    for name, args in files.items():
        data = krf(p(name), thumb=thumb, **args)
        target = p(name[:-4] + ".rgb")
        try:
            rgb, _, _ = camraw_ref.develop_file(data, curves)
        except camraw_ref.Refused:
            if os.path.exists(target):
                os.remove(target)
            continue
        with open(target, "wb") as f:
            f.write(rgb)


def big(path, w, h, packed12=True):
    """A file of w x h sites for the benchmark: 12-bit samples packed two in
    three bytes, or stored as 16-bit words shifted up by 4."""
    import array
    t = Tiff("II", magic=0x4F52)
    ow, oh = w - 4, h - 4
    row_bytes = w * 3 // 2 if packed12 else w * 2
    # A mosaic with gradients and fine texture, row by row.
    packed = bytearray(row_bytes * h)
    for y in range(h):
        vals = array.array("H", ((x * 3 + y * 2 + ((x ^ y) & 63) * 8) & 0xFFF for x in range(w)))
        if packed12:
            row = bytearray(row_bytes)
            row[0::3] = bytes(v >> 4 for v in vals[0::2])
            row[1::3] = bytes(((a & 0xF) << 4) | (b >> 8) for a, b in zip(vals[0::2], vals[1::2]))
            row[2::3] = bytes(v & 0xFF for v in vals[1::2])
        else:
            row = array.array("H", (v << 4 for v in vals)).tobytes()
        packed[y * row_bytes:(y + 1) * row_bytes] = row
    ifd0 = t.ifd([
        (0x100, LONG, [w]), (0x101, LONG, [h]), (0x102, SHORT, [12 if packed12 else 16]), (0x103, SHORT, [1]),
        (0x111, LONG, [0]), (0x116, LONG, [h]), (0x117, LONG, [len(packed)]), (0x8769, LONG, [0]),
    ])
    mn = t.maker_note([
        (0x1011, SSHORT, [300, -30, -14, -20, 290, -14, -6, -40, 302]),
        (0x1012, SHORT, [64, 60, 62, 66]), (0x1017, SHORT, [2, 12000]), (0x1018, SHORT, [3, 9000]),
        (0x1029, SHORT, [1]), (0x102A, SSHORT, [128]), (0x102B, SHORT, [51, 4095, 3071, 4095, 1, 256]),
        (0x102C, SHORT, [12, 0]), (0x102D, SSHORT, [512]), (0x102E, LONG, [ow]), (0x102F, LONG, [oh]),
    ])
    exif = t.ifd([(0x9000, UNDEFINED, b"0220"), (0xA002, LONG, [ow]), (0xA003, LONG, [oh]),
                  (0xA302, UNDEFINED, t.pack("HH", 2, 2) + bytes([0, 1, 1, 2])), maker_note_entry(mn)])
    at = t.blob(bytes(packed))
    set_long(t, ifd0, 0x111, at)
    set_long(t, ifd0, 0x8769, exif)
    with open(path, "wb") as f:
        f.write(t.finish(ifd0))


if __name__ == "__main__":
    if sys.argv[1] in ("--big", "--big16"):
        big(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[1] == "--big")
    else:
        main(sys.argv[1], sys.argv[2])
