#!/usr/bin/env python3
"""Makes the pictures the tagread2 tests read.

usage: make_fixtures.py OUTDIR

Main pictures and thumbnails come from ImageMagick; Exif structures (both
byte orders, IFD1 thumbnails, GPS and interoperability IFDs, the maker note
with its "NORVA" header), the camera text block, bitmaps of every depth and
the camera raw files are written here byte by byte; one picture is tagged
by exiftool itself. Pixel patterns are formulas the tests repeat.
"""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tagcore", "tests"))
import exif_placement
from exif_placement import segment, segments
from tiffbuild import (Tiff, Ref, maker_note_entry, set_long, BYTE, ASCII, SHORT, LONG, RATIONAL,
                       SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT)

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
DATE = "2024:05:06 07:08:09"


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def pattern(x, y):
    """The RGB pattern of every generated picture."""
    return (x * 2) & 255, (y * 4) & 255, (x + y) & 255


def raw_rgb(w, h):
    return bytes(c for y in range(h) for x in range(w) for c in pattern(x, y))


def image(path, w, h, *options):
    """A picture of the pattern through ImageMagick."""
    src = path + ".rgb"
    with open(src, "wb") as f:
        f.write(raw_rgb(w, h))
    run(CONVERT, "-size", f"{w}x{h}", "-depth", "8", "rgb:" + src, *options, path)
    os.remove(src)


def jpeg(out, w, h, *options):
    image(out, w, h, "-quality", "90", *options)
    with open(out, "rb") as f:
        return f.read()


def body(data):
    """The stream without SOI and APPn segments."""
    segs = segments(data)
    first = next(s for m, s, e in segs if not 0xE0 <= m <= 0xEF)
    return data[first:]


def app0():
    return segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")


def exif_tiff(order, thumb, width, height, orientation=6, mn_thumb=None, mn_signature=b"NORVA\0",
              gps=True):
    t = Tiff(order)
    interop = t.ifd([(1, ASCII, "R98"), (2, UNDEFINED, b"0100")])
    mn_entries = [
        (0x0200, LONG, [0, 1, 0]),
        (0x0204, RATIONAL, [(100, 100)]),
        (0x0205, RATIONAL, [(375, 10)]),
        (0x0207, UNDEFINED, b"KX500\0"),
        (0x1017, SHORT, [1, 16384]),
        (0x1029, SHORT, [3]),
    ]
    if mn_thumb:
        mn_entries.append((0x0100, UNDEFINED, mn_thumb))
    mn = t.maker_note(mn_entries, signature=mn_signature)
    exif = t.ifd([
        (0x829A, RATIONAL, [(1, 60)]), (0x829D, RATIONAL, [(28, 10)]), (0x8822, SHORT, [2]),
        (0x8827, SHORT, [100]), (0x9000, UNDEFINED, b"0220"), (0x9003, ASCII, DATE),
        (0x9004, ASCII, DATE), (0x9101, UNDEFINED, bytes([1, 2, 3, 0])),
        (0x9201, SRATIONAL, [(5906, 1000)]), (0x9204, SRATIONAL, [(-1, 3)]),
        (0x9207, SHORT, [5]), (0x9209, SHORT, [16]), (0x920A, RATIONAL, [(355, 10)]),
        (0x9286, UNDEFINED, b"ASCII\0\0\0fixture comment"), (0xA000, UNDEFINED, b"0100"),
        (0xA001, SHORT, [1]), (0xA002, LONG, [width]), (0xA003, LONG, [height]),
        (0xA005, LONG, [interop]), maker_note_entry(mn),
    ])
    ifd0 = [
        (0x10F, ASCII, "NORVANE"), (0x110, ASCII, "KX-500 Zoom"), (0x112, SHORT, [orientation]),
        (0x11A, RATIONAL, [(72, 1)]), (0x11B, RATIONAL, [(72, 1)]), (0x128, SHORT, [2]),
        (0x131, ASCII, "fixture 1.0"), (0x132, ASCII, DATE), (0x213, SHORT, [1]),
        (0x8769, LONG, [exif]),
    ]
    if gps:
        g = t.ifd([
            (0, BYTE, [2, 2, 0, 0]), (1, ASCII, "N"), (2, RATIONAL, [(35, 1), (39, 1), (2950, 100)]),
            (3, ASCII, "E"), (4, RATIONAL, [(139, 1), (44, 1), (3550, 100)]), (5, BYTE, [0]),
            (6, RATIONAL, [(4050, 100)]), (7, RATIONAL, [(12, 1), (34, 1), (56, 1)]),
            (0x1D, ASCII, "2024:05:06"),
        ])
        ifd0.append((0x8825, LONG, [g]))
    ifd1 = 0
    if thumb:
        at = t.blob(thumb)
        ifd1 = t.ifd([(0x103, SHORT, [6]), (0x11A, RATIONAL, [(72, 1)]), (0x11B, RATIONAL, [(72, 1)]),
                      (0x128, SHORT, [2]), (0x201, LONG, [at]), (0x202, LONG, [len(thumb)])])
    return t.finish(t.ifd(ifd0, ifd1))


def exif_jpeg(path, main, tiff, app0s=0):
    with open(path, "wb") as f:
        f.write(b"\xFF\xD8" + app0() * app0s + segment(0xE1, b"Exif\0\0" + tiff) + body(main))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def bmp(path, w, h, bits, compression=0):
    """A bottom-up bitmap of the pattern; palettes map index i to
    (b, g, r) = (i*7, i*13, i*29) and the pixel's index is (x + 3y) mod 2^bits."""
    stride = (bits * w + 31) // 32 * 4
    colours = 1 << bits if bits <= 8 else 0
    palette = b"".join(bytes([(i * 7) & 255, (i * 13) & 255, (i * 29) & 255, 0]) for i in range(colours))
    rows = bytearray()
    for y in range(h - 1, -1, -1):          # bottom row first
        row = bytearray(stride)
        for x in range(w):
            r, g, b = pattern(x, y)
            if bits <= 8:
                idx = (x + 3 * y) % (1 << bits)
                bit = x * bits
                row[bit // 8] |= idx << (8 - bits - bit % 8)
            elif bits == 16:
                struct.pack_into("<H", row, x * 2, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
            else:
                n = bits // 8
                row[x * n:x * n + 3] = bytes([b, g, r])
                if n == 4:
                    row[x * 4 + 3] = 0x55
        rows += row
    off = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", off + len(rows), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, len(rows), 2835, 2835, colours, 0)
    write(path, header + info + palette + rows)


# TIFF and bitmap variants written by ImageMagick: (file, options, decoded).
# For every variant that tagread2 decodes, ImageMagick's own reading of the
# file is written beside it as FILE.rgb (8-bit R, G, B, top row first); the
# others must be refused. variants.txt lists them.
TIFF_VARIANTS = [
    ("v_rgb_none.tif", ["-compress", "none"], True),
    ("v_rgb_packbits.tif", ["-compress", "RLE"], True),
    ("v_rgb_planar.tif", ["-compress", "none", "-interlace", "plane"], True),
    ("v_rgb_planar_packbits.tif", ["-compress", "RLE", "-interlace", "plane"], True),
    ("v_rgb16_mm.tif", ["-compress", "none", "-depth", "16", "-endian", "MSB"], True),
    ("v_rgba.tif", ["-compress", "none", "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%",
                    "+channel"], True),
    ("v_grey8.tif", ["-compress", "none", "-colorspace", "Gray"], True),
    ("v_grey8_packbits.tif", ["-compress", "RLE", "-colorspace", "Gray", "-endian", "MSB"], True),
    ("v_grey4.tif", ["-compress", "none", "-colorspace", "Gray", "-depth", "4"], True),
    ("v_bilevel.tif", ["-compress", "none", "-monochrome", "-depth", "1"], True),
    ("v_miniswhite.tif", ["-compress", "none", "-colorspace", "Gray", "-define",
                          "quantum:polarity=min-is-white"], True),
    ("v_miniswhite1.tif", ["-compress", "RLE", "-monochrome", "-depth", "1", "-define",
                           "quantum:polarity=min-is-white"], True),
    ("v_palette8.tif", ["-compress", "none", "-colors", "200", "-type", "Palette"], True),
    ("v_palette4.tif", ["-compress", "RLE", "-colors", "12", "-type", "Palette"], True),
    ("v_lzw.tif", ["-compress", "LZW"], True),
    ("v_lzw_plain.tif", ["-compress", "LZW", "-define", "tiff:predictor=1"], True),
    ("v_lzw_differences.tif", ["-compress", "LZW", "-define", "tiff:predictor=2",
                               "-define", "tiff:rows-per-strip=5"], True),
    ("v_lzw16_mm.tif", ["-compress", "LZW", "-depth", "16", "-endian", "MSB",
                        "-define", "tiff:predictor=2"], True),
    ("v_lzw16_ii.tif", ["-compress", "LZW", "-depth", "16", "-endian", "LSB",
                        "-define", "tiff:predictor=2"], True),
    ("v_lzw_planar.tif", ["-compress", "LZW", "-interlace", "plane", "-define", "tiff:predictor=2"], True),
    ("v_lzw_grey4.tif", ["-compress", "LZW", "-colorspace", "Gray", "-depth", "4"], True),
    ("v_lzw_palette8.tif", ["-compress", "LZW", "-colors", "200", "-type", "Palette"], True),
    # One strip long enough that the code table fills and starts again.
    ("v_lzw_large.tif", ["-scale", "800%", "-compress", "LZW", "-define", "tiff:predictor=2",
                         "-define", "tiff:rows-per-strip=248"], True),
    ("v_deflate.tif", ["-compress", "Zip"], False),
    ("v_jpeg.tif", ["-compress", "JPEG"], False),
    ("v_cmyk.tif", ["-compress", "none", "-colorspace", "CMYK"], False),
    ("v_tiled.tif", ["-compress", "none", "-define", "tiff:tile-geometry=16x16"], False),
]
BMP_VARIANTS = [
    ("v_bmp3_pal8.bmp", ["-colors", "200", "-type", "Palette"], "BMP3"),
    ("v_bmp5_pal8.bmp", ["-colors", "200", "-type", "Palette"], "BMP"),
    ("v_bmp4_pal4.bmp", ["-colors", "12", "-type", "Palette", "-define", "bmp:format=bmp4"], "BMP"),
    ("v_bmp5_grey.bmp", ["-colorspace", "Gray", "-type", "Grayscale"], "BMP"),
    ("v_bmp5_mono.bmp", ["-monochrome"], "BMP"),
    ("v_bmp5_24.bmp", ["-type", "TrueColor"], "BMP"),
    ("v_bmp_565.bmp", ["-define", "bmp:subtype=RGB565"], "BMP"),
    ("v_bmp_555.bmp", ["-define", "bmp:subtype=RGB555"], "BMP"),
    ("v_bmp_argb32.bmp", ["-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel"], "BMP"),
]


def top_down(src, dst):
    """A bottom-up bitmap rewritten top-down: the height negated, the rows
    reversed; nothing else changes."""
    with open(src, "rb") as f:
        d = bytearray(f.read())
    off, = struct.unpack_from("<I", d, 10)
    w, h = struct.unpack_from("<ii", d, 18)
    bits, = struct.unpack_from("<H", d, 28)
    stride = (bits * w + 31) // 32 * 4
    rows = [d[off + i * stride:off + (i + 1) * stride] for i in range(h)]
    struct.pack_into("<i", d, 22, -h)
    d[off:off + h * stride] = b"".join(reversed(rows))
    write(dst, bytes(d))


def variants(out):
    p = lambda name: os.path.join(out, name)
    src = p("variant.rgb")
    with open(src, "wb") as f:
        f.write(raw_rgb(45, 31))
    listed = []
    for name, options, decoded in TIFF_VARIANTS:
        run(CONVERT, "-size", "45x31", "-depth", "8", "rgb:" + src, *options, p(name))
        listed.append((name, decoded))
    for name, options, kind in BMP_VARIANTS:
        run(CONVERT, "-size", "45x31", "-depth", "8", "rgb:" + src, *options, "-compress", "none",
            kind + ":" + p(name))
        listed.append((name, True))
    for name in ("v_bmp3_pal8.bmp", "v_bmp5_24.bmp", "v_bmp_565.bmp", "v_bmp_argb32.bmp"):
        td = name.replace(".bmp", "_topdown.bmp")
        top_down(p(name), p(td))
        listed.append((td, True))
    os.remove(src)
    with open(p("variants.txt"), "w", newline="\n") as f:
        for name, decoded in listed:
            if decoded:
                run(CONVERT, p(name), "-alpha", "off", "-depth", "8", "rgb:" + p(name + ".rgb"))
            f.write(f"{name}\t{int(decoded)}\n")


def raw(path, order, mark, w, h, thumb):
    """A camera raw file: IFD0 at offset 8, the Exif IFD with CFAPattern, the
    maker note with the development entries and the JPEG thumbnail, then
    16-bit samples of 12 significant bits."""
    t = Tiff(order, magic=mark)
    ifd0 = t.ifd([
        (0x100, LONG, [w]), (0x101, LONG, [h]), (0x102, SHORT, [12]), (0x103, SHORT, [1]),
        (0x10F, ASCII, "NORVANE"), (0x110, ASCII, "KX-500 Raw"), (0x111, LONG, [0]), (0x115, SHORT, [1]),
        (0x116, LONG, [h]), (0x117, LONG, [w * h * 2]), (0x8769, LONG, [0]),
    ])
    assert ifd0 == 8
    mn = t.maker_note([
        (0x0100, UNDEFINED, thumb), (0x1011, SSHORT, [256, 0, 0, 0, 256, 0, 0, 0, 256]),
        (0x1012, SHORT, [64, 64, 64, 64]), (0x1017, SHORT, [2, 8192]), (0x1018, SHORT, [3, 8192]),
        (0x1029, SHORT, [1]), (0x102A, SSHORT, [128]), (0x102B, SHORT, [1, 2, 3, 4, 5, 6]),
        (0x102C, SHORT, [12, 0]), (0x102D, SSHORT, [32]), (0x102E, LONG, [w]), (0x102F, LONG, [h]),
    ])
    cfa = t.pack("HH", 2, 2) + bytes([0, 1, 1, 2])
    exif = t.ifd([(0x9000, UNDEFINED, b"0220"), (0x9003, ASCII, DATE), (0xA302, UNDEFINED, cfa),
                  maker_note_entry(mn)])
    fmt = "<H" if order == "II" else ">H"
    samples = b"".join(struct.pack(fmt, (x * 37 + y * 11) & 0xFFF) for y in range(h) for x in range(w))
    strips = t.blob(samples)
    set_long(t, ifd0, 0x111, strips)
    set_long(t, ifd0, 0x8769, exif)
    write(path, t.finish(ifd0))


def main(out):
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)
    tmp = p("tmp.jpg")
    main640 = jpeg(tmp, 640, 480)
    thumb = jpeg(tmp, 160, 120, "-strip")
    thumb_small = jpeg(tmp, 80, 60, "-strip")
    portrait = jpeg(tmp, 120, 160)

    exif_jpeg(p("exif_ii.jpg"), main640, exif_tiff("II", thumb, 640, 480, mn_thumb=thumb_small))
    exif_jpeg(p("exif_mm.jpg"), main640, exif_tiff("MM", thumb, 640, 480, mn_thumb=thumb_small), app0s=2)
    exif_jpeg(p("exif_badnote.jpg"), main640, exif_tiff("II", thumb, 640, 480, mn_signature=b"OTHER\0"))
    exif_jpeg(p("exif_smallthumb.jpg"), main640, exif_tiff("II", thumb_small, 640, 480, gps=False))
    exif_jpeg(p("exif_noifd1.jpg"), main640, exif_tiff("MM", None, 640, 480, gps=False))
    # A portrait picture whose thumbnail is landscape, and one with a square one.
    exif_jpeg(p("portrait_landthumb.jpg"), portrait, exif_tiff("II", thumb, 120, 160, orientation=1))
    exif_jpeg(p("portrait_squarethumb.jpg"), portrait,
              exif_tiff("II", jpeg(tmp, 120, 120, "-strip"), 120, 160, orientation=1))
    big = jpeg(tmp, 2048, 1536)
    write(p("plain_2048.jpg"), big)
    write(p("plain_1200x1600.jpg"), jpeg(tmp, 1200, 1600))
    # The Exif segment behind an APP2.
    write(p("app2_first.jpg"), b"\xFF\xD8" + segment(0xE2, b"ICC_PROFILE\0") +
          segment(0xE1, b"Exif\0\0" + exif_tiff("II", None, 64, 48, gps=False)) + body(main640))

    # Tagged by exiftool itself, big-endian, with its own thumbnail layout.
    image(p("exiftool_mm.jpg"), 320, 240, "-quality", "85")
    write(p("thumb.jpg"), thumb)
    run("exiftool", "-q", "-q", "-overwrite_original", "-ExifByteOrder=MM", "-Make=Testmaker",
        "-Model=TM 7", "-Orientation#=8", "-DateTimeOriginal=" + DATE, "-ExposureTime=1/250",
        "-FNumber=4", "-ISO=400", "-GPSLatitude=12.5", "-GPSLatitudeRef=S", "-GPSAltitude=100",
        "-InteropIndex=R98", "-ThumbnailImage<=" + p("thumb.jpg"), p("exiftool_mm.jpg"))

    # Texts with control characters, a backslash and blanks at both ends.
    image(p("text_controls.jpg"), 64, 48, "-quality", "85")
    run("exiftool", "-q", "-q", "-overwrite_original", "-ImageDescription=  first\tcolumn\r\nsecond \\ end  ",
        "-Artist=bell\x07 and escape\x1b", "-Copyright=   padded   ", p("text_controls.jpg"))

    # JFIF with and without the camera text block.
    jfif = jpeg(p("jfif_plain.jpg"), 320, 240)
    segs = segments(jfif)
    app0_end = segs[0][2]
    text = b"NORVANE KX-500\0[picture info]\r\nImageSize=1600-1200\r\nDate=2024/05/06\r\n[user]\r\nnote\r\n"
    write(p("jfif_app12.jpg"), jfif[:app0_end] + segment(0xEC, text) + jfif[app0_end:])
    bad = text.replace(b"1600-1200", b"wide-high")
    write(p("jfif_app12_bad.jpg"), jfif[:app0_end] + segment(0xEC, bad) + jfif[app0_end:])
    jpeg(p("gray.jpg"), 64, 48, "-colorspace", "Gray")

    # TIFF: three strips in both byte orders, grey, 16 bits, and Exif tags.
    for order, endian in (("ii", "LSB"), ("mm", "MSB")):
        image(p(f"strips_{order}.tif"), 100, 50, "-compress", "none", "-endian", endian,
              "-define", "tiff:rows-per-strip=17")
    image(p("one_strip.tif"), 640, 480, "-compress", "none", "-define", "tiff:rows-per-strip=480")
    image(p("gray.tif"), 100, 50, "-colorspace", "Gray", "-compress", "none")
    image(p("deep16.tif"), 100, 50, "-depth", "16", "-compress", "none")
    image(p("exif.tif"), 100, 50, "-compress", "none")
    run("exiftool", "-q", "-q", "-overwrite_original", "-DateTimeOriginal=" + DATE, "-ExposureTime=1/60",
        "-ExifVersion=0230", p("exif.tif"))

    for bits in (1, 4, 8, 16, 24, 32):
        bmp(p(f"bmp{bits}.bmp"), 37, 21, bits)
    bmp(p("bmp2.bmp"), 37, 21, 2)
    bmp(p("bmp_rle8.bmp"), 37, 21, 8, compression=1)

    exif_placement.make(out)
    variants(out)

    raw(p("camera_ii.krf"), "II", 0x4F52, 64, 48, thumb)
    raw(p("camera_mm.krf"), "MM", 0x5352, 64, 48, thumb)
    for name in ("tmp.jpg", "thumb.jpg"):
        os.remove(p(name))


if __name__ == "__main__":
    main(sys.argv[1])
