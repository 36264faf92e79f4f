#!/usr/bin/env python3
"""make_camera_fixtures.py OUT_DIR: JPEGs whose Exif maker note carries the
camera's macro mode (item 514) and six lens aberration values (item 518),
laid out as the maker-note builder of the Exif reader's tests lays them
out: IFD0 {Orientation, Exif pointer}, an Exif IFD {ExposureTime,
MakerNote}, and a maker note "NORVA" version 1 {MACRO_MODE, ABERRATION}."""
import os
import struct
import subprocess
import sys


def maker_note_tiff(macro, aberration):
    out = bytearray(b"II" + struct.pack("<HI", 42, 8))

    def entry(tag, kind, count, field):
        out.extend(struct.pack("<HHII", tag, kind, count, field))

    out += struct.pack("<H", 2)                  # 8: IFD0
    entry(0x0112, 3, 1, 1)
    entry(0x8769, 4, 1, 38)
    out += struct.pack("<I", 0)
    out += struct.pack("<H", 2)                  # 38: Exif IFD
    entry(0x829A, 5, 1, 68)
    entry(0x927C, 7, 50, 76)
    out += struct.pack("<I", 0)
    out += struct.pack("<II", 1, 125)            # 68: ExposureTime 1/125
    out += b"NORVA\0" + struct.pack("<H", 1)     # 76: maker note
    out += struct.pack("<H", 2)                  # 84: maker IFD
    entry(0x0202, 3, 1, macro)
    entry(0x0206, 8, 6, 114)
    out += struct.pack("<I", 0)
    out += struct.pack("<6h", *aberration)       # 114: six values
    assert len(out) == 126
    return bytes(out)


def with_exif(jpeg, tiff):
    body = b"Exif\0\0" + tiff
    segment = b"\xFF\xE1" + struct.pack(">H", len(body) + 2) + body
    assert jpeg[:2] == b"\xFF\xD8"
    return jpeg[:2] + segment + jpeg[2:]


FIXTURES = {
    # name: (macro mode, six aberration values); None: no Exif at all
    "macro.jpg": (1, (-800, -1500, -2000, 500, 900, 1200)),
    "normal.jpg": (0, (-800, -1500, -2000, 500, 900, 1200)),
    "zero.jpg": (1, (0, 0, 0, 0, 0, 0)),
    "lowest.jpg": (0, (-32768,) * 6),
    "plain.jpg": None,
}


def main(out):
    os.makedirs(out, exist_ok=True)
    base = os.path.join(out, "base.jpg")
    # A grid, so that a correction shows in the lines.
    subprocess.run(["convert", "-size", "160x120", "xc:white", "-fill", "none", "-stroke", "black",
                    "-draw", " ".join("line %d,0 %d,119" % (x, x) for x in range(0, 160, 16)),
                    "-draw", " ".join("line 0,%d 159,%d" % (y, y) for y in range(0, 120, 16)),
                    "-type", "TrueColor", "-quality", "95", base], check=True)
    with open(base, "rb") as f:
        jpeg = f.read()
    for name, camera in FIXTURES.items():
        data = jpeg if camera is None else with_exif(jpeg, maker_note_tiff(*camera))
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
