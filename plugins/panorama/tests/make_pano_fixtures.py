#!/usr/bin/env python3
"""Panorama-mode shots for the panorama plug-in's tests, cut from one
synthetic picture made with ImageMagick; the maker notes are built with the
tag tests' builder.

usage: make_pano_fixtures.py OUTDIR

Folders of OUTDIR:
  dir1/  four shots left to right, sequence 1-4, direction 1
  dir2/  the same shots, sequence 4-1 (direction 2: shot right to left)
  dir3/, dir4/  the shots turned a quarter against the direction's turn
  ring/  five shots around a cylinder (the last overlaps the first), 360 degrees
  bad/   refusals: sequence 0, 256 and -1, a short 0x0200 item, a picture
         in another mode, a plain picture, a sound; a zero denominator and
         an unterminated camera type on a good shot
  sizes/ two shots of one size and one of another
  grid/  two 640 x 480 cuts at an even offset (a preview pixel is two)
and whole.png (the picture the shots were cut from).
"""
import os
import shutil
import struct
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "libs", "tags", "tagread", "tests"))
import make_fixtures as tags  # noqa: E402

CONVERT = tags.CONVERT
W, H, STEP = 480, 360, 448      # shots overlap by a 15th, as the camera's guide frame has them


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def shot(out, source, mode_items, exif_extra=(), maker_extra=()):
    """`source` (a JPEG) with an Exif block whose maker note holds the items."""
    e = "<"
    ifd0 = [(0x010F, 2, 8, b"Norvane\0")]
    exif = [(0x920A, 5, 1, struct.pack(e + "2I", 50, 1))] + list(exif_extra)
    maker = list(mode_items) + list(maker_extra)
    tiff = tags.build_tiff("II", ifd0, exif, maker)
    app1 = tags.segment(0xE1, b"Exif\0\0" + tiff)
    data = tags.strip_app_segments(open(source, "rb").read())
    with open(out, "wb") as f:
        f.write(data[:2] + app1 + data[2:])


def pano_item(mode, sequence, direction, count=3):
    values = [mode, sequence & 0xFFFFFFFF, direction][:count]
    return (0x0200, 4, count, struct.pack("<%dI" % count, *values))


GOOD_MAKER = [(0x0205, 5, 1, struct.pack("<2I", 70, 10)), (0x0207, 2, 5, b"KD30\0")]


def cut(whole, x, out, width=W, height=H, turn=0, wrap=None):
    args = [CONVERT, whole]
    if wrap:
        args += ["(", "+clone", ")", "+append"]   # the picture twice, for cuts across the seam
    args += ["-crop", "%dx%d+%d+0" % (width, height, x), "+repage"]
    if turn:
        args += ["-rotate", str(turn)]
    run(*args, "-quality", "95", out)


def main():
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    whole = os.path.join(out, "whole.png")
    run(CONVERT, "-seed", "11", "-size", "%dx%d" % (STEP * 5, H), "plasma:fractal", "-blur", "0x1.5",
        "-depth", "8", "-type", "TrueColor", whole)
    tmp = os.path.join(out, "cut.jpg")

    for name, turn in (("dir1", 0), ("dir2", 0), ("dir3", -90), ("dir4", 90)):
        os.makedirs(os.path.join(out, name))
        for i in range(4):
            cut(whole, i * STEP, tmp, turn=turn)
            direction = int(name[-1])
            sequence = 4 - i if direction == 2 else i + 1
            shot(os.path.join(out, name, "shot%d.jpg" % (i + 1)), tmp, [pano_item(3, sequence, direction)],
                 maker_extra=GOOD_MAKER)

    os.makedirs(os.path.join(out, "ring"))
    for i in range(5):
        cut(whole, i * STEP, tmp, wrap=True)
        shot(os.path.join(out, "ring", "ring%d.jpg" % (i + 1)), tmp, [pano_item(3, i + 1, 1)],
             maker_extra=GOOD_MAKER)

    bad = os.path.join(out, "bad")
    os.makedirs(bad)
    cut(whole, 0, tmp)
    for name, item in (("seq0", pano_item(3, 0, 1)), ("seq256", pano_item(3, 256, 1)),
                       ("seqm1", pano_item(3, -1, 1)), ("short", pano_item(3, 2, 1, count=2)),
                       ("mode2", pano_item(2, 3, 1))):
        shot(os.path.join(bad, name + ".jpg"), tmp, [item], maker_extra=GOOD_MAKER)
    shot(os.path.join(bad, "zero_den.jpg"), tmp, [pano_item(3, 1, 1)],
         exif_extra=[], maker_extra=[(0x0205, 5, 1, struct.pack("<2I", 70, 0)), (0x0207, 2, 5, b"KD30 ")])
    shot(os.path.join(bad, "unterminated.jpg"), tmp, [pano_item(3, 2, 1)],
         maker_extra=[(0x0207, 2, 4, b"KD30KD30KD30")])
    run(CONVERT, tmp, os.path.join(bad, "plain.jpg"))
    with wave.open(os.path.join(bad, "sound.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\0\0" * 800)

    sizes = os.path.join(out, "sizes")
    os.makedirs(sizes)
    for i in range(2):
        cut(whole, i * STEP, os.path.join(sizes, "a%d.jpg" % (i + 1)))
    cut(whole, 2 * STEP, os.path.join(sizes, "small.jpg"), width=400, height=300)
    grid = os.path.join(out, "grid")
    os.makedirs(grid)
    wide = os.path.join(grid, "wide.png")
    run(CONVERT, "-seed", "3", "-size", "1140x480", "plasma:fractal", "-blur", "0x1.5", "-depth", "8",
        "-type", "TrueColor", wide)
    for i, x in enumerate((0, 500)):
        run(CONVERT, wide, "-crop", "640x480+%d+0" % x, "+repage", "-type", "TrueColor",
            "BMP3:" + os.path.join(grid, "g%d.bmp" % (i + 1)))
    os.remove(wide)
    os.remove(tmp)


if __name__ == "__main__":
    main()
