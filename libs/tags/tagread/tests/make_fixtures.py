#!/usr/bin/env python3
"""Makes the picture files the tagread tests read, and the values exiftool
reads from them.

usage: make_fixtures.py OUTDIR

Pictures come from ImageMagick, standard tags are written by exiftool; the
maker note and the JFIF camera text block, which exiftool cannot write, are
built here byte by byte. expected.txt holds "file<TAB>group:tag<TAB>value"
lines of what exiftool reads back (numbers as exiftool -n prints them).
"""
import json
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tagcore", "tests"))
import exif_placement
from exif_placement import segment, segments

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"

COMMON_TAGS = [
    "-Make=Testmaker Optics", "-Model=TM-100 Zoom", "-Software=fixture 1.0",
    "-ImageDescription=Harbour at dusk", "-Orientation#=6",
    "-DateTimeOriginal=2024:05:06 07:08:09", "-CreateDate=2024:05:06 07:08:10",
    "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=200", "-ExposureProgram#=2",
    "-Flash#=25", "-LightSource#=3", "-MeteringMode#=5",
    "-ExposureCompensation=-2/3", "-BrightnessValue=-1.25", "-ApertureValue=2.97",
    "-ShutterSpeedValue=1/250", "-FocalLength=35.5",
    "-UserComment=fixture comment", "-ExifImageWidth=64", "-ExifImageHeight=48",
]

# exiftool's groups whose values the tests compare.
GROUPS = {"IFD0", "ExifIFD", "IFD1", "PictureInfo", "JFXX"}


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def exiftool_write(path, *tags):
    run("exiftool", "-q", "-q", "-overwrite_original", *tags, path)


def strip_app_segments(data):
    """The JPEG without any APPn segment."""
    body = b"".join(data[s:e] for m, s, e in segments(data) if not 0xE0 <= m <= 0xEF)
    last = segments(data)[-1][2]
    return data[:2] + body + data[last:]


# --- maker note fixture --------------------------------------------------

class Offset:
    """An entry whose value field holds an offset placed by the layout."""
    def __init__(self, at=0):
        self.at = at


def ifd_size(entries):
    tail = sum(len(v) + len(v) % 2 for _, _, _, v in entries
               if not isinstance(v, Offset) and len(v) > 4)
    return 2 + 12 * len(entries) + 4 + tail


def pack_ifd(e, entries, at):
    """The IFD at offset `at` with its out-of-line values right behind it."""
    tail_at = at + 2 + 12 * len(entries) + 4
    head, tail = struct.pack(e + "H", len(entries)), b""
    for tag, typ, count, value in sorted(entries, key=lambda x: x[0]):
        if isinstance(value, Offset):
            field = struct.pack(e + "I", value.at)
        elif len(value) <= 4:
            field = value.ljust(4, b"\0")
        else:
            field = struct.pack(e + "I", tail_at + len(tail))
            tail += value + b"\0" * (len(value) % 2)
        head += struct.pack(e + "HHI", tag, typ, count) + field
    return head + struct.pack(e + "I", 0) + tail


def build_tiff(order, ifd0, exif, maker):
    """A TIFF block of IFD0, the Exif IFD and a NORVA maker note; each a
    list of (tag, type, count, value bytes)."""
    e = "<" if order == "II" else ">"
    exif_ptr, maker_ptr = Offset(), Offset()
    ifd0 = ifd0 + [(0x8769, 4, 1, exif_ptr)]
    maker_bytes_size = 8 + ifd_size(maker)
    exif = exif + [(0x927C, 7, maker_bytes_size, maker_ptr)]
    exif_ptr.at = 8 + ifd_size(ifd0)
    maker_ptr.at = exif_ptr.at + ifd_size(exif)
    header = (b"II*\0" if order == "II" else b"MM\0*") + struct.pack(e + "I", 8)
    return (header + pack_ifd(e, ifd0, 8) + pack_ifd(e, exif, exif_ptr.at) +
            b"NORVA\0" + struct.pack(e + "H", 1) + pack_ifd(e, maker, maker_ptr.at + 8))


def maker_note_entries(order, thumb):
    e = "<" if order == "II" else ">"
    return [
        (0x0100, 7, len(thumb), thumb),
        (0x0200, 4, 3, struct.pack(e + "3I", 3, 5, 2)),
        (0x0201, 3, 1, struct.pack(e + "H", 2)),
        (0x0202, 3, 1, struct.pack(e + "H", 1)),
        (0x0203, 3, 1, struct.pack(e + "H", 4)),
        (0x0204, 5, 1, struct.pack(e + "2I", 15, 10)),
        (0x0205, 5, 1, struct.pack(e + "2I", 627, 10)),
        (0x0206, 8, 6, struct.pack(e + "6h", -3, -2, -1, 1, 2, 3)),
        (0x0207, 2, 6, b"DC500\0"),
        (0x0208, 7, 55, bytes(range(55))),
        (0x0209, 7, 52, bytes(range(100, 152))),
    ]


def make_maker_note_jpeg(out, base, thumb, order):
    e = "<" if order == "II" else ">"
    ifd0 = [(0x010F, 2, 13, b"Norvane Cam\0\0"[:13]),
            (0x0112, 3, 1, struct.pack(e + "H", 8))]
    exif = [(0x829A, 5, 1, struct.pack(e + "2I", 1, 60)),
            (0x9204, 10, 1, struct.pack(e + "2i", -1, 3))]
    tiff = build_tiff(order, ifd0, exif, maker_note_entries(order, thumb))
    app1 = segment(0xE1, b"Exif\0\0" + tiff)
    stripped = strip_app_segments(base)
    with open(out, "wb") as f:
        f.write(stripped[:2] + app1 + stripped[2:])


# --- JFIF camera text fixture --------------------------------------------

def user_area(comment, special, special_sub):
    area = bytearray(240)
    area[0] = 240 - 16          # the area's own length byte
    area[18:18 + len(comment)] = comment
    area[226] = special & 0xFF
    area[227] = special_sub & 0xFF
    return bytes(area)


def make_jfif_text(out, base, thumb):
    text = (b"[picture info]\r\nImageSize=1600-1200\r\nTimeDate=1000000000\r\n"
            b"Shutter=8000\r\nFlash= 1\r\nMacro=2\r\nFNumber=F5.65\r\n"
            b"ExpBias=-0.7\r\nZoom=x1.05\r\nResolution=1\r\nColorMode=2\r\n"
            b"[camera info]\r\nType=DC500\r\nID=AB12\r\nSerial#=99\r\n[user]=")
    payload = b"Norvane Zezarer\0" + text + user_area(b"Hello there", 2, 5) + b"\0"
    app12 = segment(0xEC, payload)
    jfxx = segment(0xE0, b"JFXX\0\x10" + thumb)
    segs = segments(base)
    app0_end = segs[0][2]
    assert base[segs[0][1] + 4:segs[0][1] + 9] == b"JFIF\0"
    with open(out, "wb") as f:
        f.write(base[:app0_end] + jfxx + app12 + base[app0_end:])


def main():
    outdir = sys.argv[1]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    os.chdir(outdir)
    run(CONVERT, "-size", "64x48", "gradient:red-blue", "-quality", "80", "base.jpg")
    run(CONVERT, "-size", "32x24", "gradient:yellow-green", "thumb.jpg")
    base = open("base.jpg", "rb").read()
    thumb = open("thumb.jpg", "rb").read()

    for name, order in (("exif_ii.jpg", "II"), ("exif_mm.jpg", "MM")):
        shutil.copy("base.jpg", name)
        exiftool_write(name, "-JFIF:all=", "-ExifByteOrder=" + order, *COMMON_TAGS)
        exiftool_write(name, "-ThumbnailImage<=thumb.jpg")
    # A JFIF APP0 ahead of the Exif APP1: the Exif reader answers.
    shutil.copy("base.jpg", "jfif_exif.jpg")
    exiftool_write("jfif_exif.jpg", *COMMON_TAGS)
    run(CONVERT, "base.jpg", "plain.tif")
    shutil.copy("plain.tif", "exif.tif")
    exiftool_write("exif.tif", *COMMON_TAGS)
    make_maker_note_jpeg("maker_ii.jpg", base, thumb, "II")
    make_maker_note_jpeg("maker_mm.jpg", base, thumb, "MM")
    make_jfif_text("jfif_text.jpg", base, thumb)

    placed = exif_placement.make(".")
    files = ["exif_ii.jpg", "exif_mm.jpg", "exif.tif", "jfif_text.jpg", "jfif_exif.jpg"] + placed
    info = json.loads(subprocess.run(["exiftool", "-j", "-n", "-a", "-G1"] + files, check=True,
                                     capture_output=True, text=True).stdout)
    with open("expected.txt", "w", newline="\n") as f:
        for record in info:
            for key, value in record.items():
                if key.split(":")[0] in GROUPS:
                    value = str(value).replace("\t", " ").replace("\n", " ")
                    f.write(f"{record['SourceFile']}\t{key}\t{value}\n")

if __name__ == "__main__":
    main()
