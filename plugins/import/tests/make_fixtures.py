#!/usr/bin/env python3
"""Makes the pictures and sounds the import plug-in tests read, and what the
outside tools say of them.

usage: make_fixtures.py OUTDIR

Pictures come from ImageMagick (every JPEG kind, TIFF, bitmaps of each
depth, PNG of each colour type, GIF, Photoshop) and are tagged by exiftool;
the camera text block, the Wave file with an odd chunk and the MPEG audio
frames are written here byte by byte. Beside each picture:
  NAME.ref   ImageMagick's decode of it, upright, colours without alpha: "W H\\n" then
             RGB rows, top first
  NAME.tags  exiftool's values of the items the tests ask: "tag<TAB>value" lines
"""
import json
import math
import os
import struct
import subprocess
import sys
import importlib.util

# The JPEG segment walker of the tag library's fixture script.
_spec = importlib.util.spec_from_file_location(
    "tagread2_fixtures", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                      "../../../libs/tags/tagread2/tests/make_fixtures.py"))
_tagread2 = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_tagread2)
segments = _tagread2.segments
tiffbuild = _tagread2


def maker_note_jpeg(path, main, zoom_in_note, comment):
    """An Exif JPEG whose maker note holds the picture number, macro, digital
    zoom (when zoom_in_note), angle of view and camera type; the Exif IFD its
    own digital zoom and the given user comment."""
    T = tiffbuild
    t = T.Tiff("II")
    notes = [(0x0200, T.LONG, [3, 42, 0]), (0x0202, T.SHORT, [1]), (0x0205, T.RATIONAL, [(375, 10)]),
             (0x0207, T.UNDEFINED, b"KX500\0")]
    if zoom_in_note:
        notes.append((0x0204, T.RATIONAL, [(150, 100)]))
    mn = t.maker_note(notes)
    exif = t.ifd([(0x829A, T.RATIONAL, [(1, 60)]), (0x9003, T.ASCII, DATE),
                  (0x9286, T.UNDEFINED, comment), (0xA404, T.RATIONAL, [(200, 100)]),
                  T.maker_note_entry(mn)])
    tiff = t.finish(t.ifd([(0x10F, T.ASCII, "NORVANE"), (0x110, T.ASCII, "KX-500"), (0x112, T.SHORT, [1]),
                           (0x8769, T.LONG, [exif])]))
    with open(main, "rb") as f:
        data = f.read()
    T.exif_jpeg(path, data, tiff)

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
DATE = "2024:05:06 07:08:09"


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def pattern(x, y):
    """Smooth, as a photograph is, so that decoders differ only by rounding."""
    return (int(128 + 100 * math.sin(x / 13.0)), int(128 + 100 * math.cos(y / 11.0)),
            int(128 + 90 * math.sin((x + 2 * y) / 29.0)))


def raw_rgb(w, h):
    return bytes(c for y in range(h) for x in range(w) for c in pattern(x, y))


def image(path, w, h, *options, source=None):
    """The pattern (or a given RGB source) through ImageMagick."""
    src = path + ".rgb"
    with open(src, "wb") as f:
        f.write(source if source is not None else raw_rgb(w, h))
    run(CONVERT, "-size", f"{w}x{h}", "-depth", "8", "rgb:" + src, *options, path)
    os.remove(src)


def reference(path, *frame):
    """ImageMagick's upright decode of the picture (first frame, flattened on black)."""
    name = path + (frame[0] if frame else "")
    size = subprocess.run([CONVERT, name, "-auto-orient", "-format", "%w %h", "info:"],
                          check=True, capture_output=True, text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    pixels = subprocess.run([CONVERT, name, "-auto-orient", "-alpha", "off", "-colorspace", "sRGB",
                             "-depth", "8", "rgb:-"],
                            check=True, capture_output=True).stdout
    with open(path + ".ref", "wb") as f:
        f.write(f"{w} {h}\n".encode() + pixels[:w * h * 3])


# The items the tests compare with exiftool, by the plug-in's item number.
ITEMS = {
    271: "IFD0:Make", 272: "IFD0:Model", 270: "IFD0:ImageDescription", 274: "IFD0:Orientation",
    33434: "ExifIFD:ExposureTime", 33437: "ExifIFD:FNumber", 34855: "ExifIFD:ISO",
    36867: "ExifIFD:DateTimeOriginal", 37380: "ExifIFD:ExposureCompensation",
    37383: "ExifIFD:MeteringMode", 37385: "ExifIFD:Flash", 37386: "ExifIFD:FocalLength",
    37510: "ExifIFD:UserComment", 41985: "ExifIFD:CustomRendered", 36864: "ExifIFD:ExifVersion",
}


def tags(path):
    out = subprocess.run(["exiftool", "-j", "-n", "-a", "-G1", path], check=True,
                         capture_output=True, text=True).stdout
    found = json.loads(out)[0]
    with open(path + ".tags", "w") as f:
        for item, name in sorted(ITEMS.items()):
            if name in found:
                f.write(f"{item}\t{found[name]}\n")


def exif(path, orientation=1, thumb=None, order="II", keep_jfif=False):
    args = ["exiftool", "-q", "-q", "-overwrite_original", "-ExifByteOrder=" + order,
            "-Make=Testmaker", "-Model=Model 7", "-ImageDescription=Harbour at dusk",
            f"-Orientation#={orientation}", "-DateTimeOriginal=" + DATE, "-ExposureTime=1/60",
            "-FNumber=2.8", "-ISO=200", "-ExposureCompensation=-0.7", "-MeteringMode#=5",
            "-EXIF:Flash#=16", "-FocalLength=35", "-UserComment=Gulls over the pier",
            "-CustomRendered#=0", "-ExifVersion=0230"]
    if thumb:
        args.append("-ThumbnailImage<=" + thumb)
    if path.endswith(".jpg") and not keep_jfif:
        args.append("-JFIF:All=")        # as a camera writes it: the Exif segment first
    run(*args, path)


def app12(path, source, text):
    with open(source, "rb") as f:
        data = f.read()
    end = segments(data)[0][2]
    seg = b"\xFF\xEC" + struct.pack(">H", len(text) + 2) + text
    with open(path, "wb") as f:
        f.write(data[:end] + seg + data[end:])


def wav(path, odd_chunk):
    """A Wave file; with odd_chunk a LIST chunk of odd length (and its pad byte) before "data"."""
    frames = bytes((i * 7) & 255 for i in range(2000))
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if odd_chunk:
        info = b"INFOINAM" + struct.pack("<I", 5) + b"Gull\0"
        chunks += b"LIST" + struct.pack("<I", len(info)) + info + b"\0"
    chunks += b"data" + struct.pack("<I", len(frames)) + frames
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)


def mp3(path):
    """MPEG-1 layer III frames (128 kbit/s, 44100 Hz) behind an ID3 2.3 tag, with a trailer."""
    def frame(fid, text):
        body = b"\0" + text.encode("latin-1")
        return fid.encode() + struct.pack(">IH", len(body), 0) + body
    frames = frame("TIT2", "Harbour bells") + frame("TPE1", "The Gulls") + frame("TALB", "Pier")
    frames += b"\0" * 20
    n = len(frames)
    size = bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])
    audio = b"".join(b"\xFF\xFB\x90\x40" + b"\0" * 413 for _ in range(20))
    trailer = b"TAG" + b"Harbour bells".ljust(30) + b"The Gulls".ljust(30) + b"Pier".ljust(30) \
        + b"2024" + b"Recorded at dawn".ljust(28) + b"\0\x03" + b"\x0c"
    with open(path, "wb") as f:
        f.write(b"ID3\x03\x00\x00" + size + frames + audio + trailer)


def main(out):
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)

    # JPEG of every kind the decoders must read.
    image(p("baseline.jpg"), 320, 240, "-quality", "90")
    image(p("progressive.jpg"), 320, 240, "-quality", "90", "-interlace", "JPEG")
    image(p("grey.jpg"), 320, 240, "-quality", "90", "-colorspace", "Gray")
    image(p("cmyk.jpg"), 320, 240, "-quality", "90", "-colorspace", "CMYK")
    image(p("restart.jpg"), 320, 240, "-quality", "90", "-define", "jpeg:restart-interval=1")
    image(p("odd_size.jpg"), 203, 117, "-quality", "90", "-sampling-factor", "2x2")
    for name in ("baseline", "progressive", "grey", "cmyk", "restart", "odd_size"):
        reference(p(name + ".jpg"))

    # Exif JPEG: a 160 x 120 thumbnail, each rotation stored turned back so
    # that the orientation brings it upright.
    image(p("thumb.jpg"), 160, 120, "-quality", "80")
    turns = {1: [], 3: ["-rotate", "180"], 6: ["-rotate", "270"], 8: ["-rotate", "90"]}
    for o, turn in turns.items():
        name = p(f"orient{o}.jpg")
        image(name, 400, 300, *turn, "-quality", "92")
        exif(name, o, p("thumb.jpg"), "MM" if o == 6 else "II")
        reference(name)
        tags(name)
    # The Exif segment behind a JFIF one, as editing programs leave it.
    image(p("jfif_exif.jpg"), 400, 300, "-quality", "92")
    exif(p("jfif_exif.jpg"), 6, p("thumb.jpg"), keep_jfif=True)
    tags(p("jfif_exif.jpg"))
    # A stored 1600 x 1200 picture turned by orientation 6, and one stored 1200 x 1600.
    image(p("wide6.jpg"), 1600, 1200, "-quality", "85")
    exif(p("wide6.jpg"), 6, p("thumb.jpg"))
    image(p("tall6.jpg"), 1200, 1600, "-quality", "85")
    exif(p("tall6.jpg"), 6, p("thumb.jpg"))
    image(p("big.jpg"), 2048, 1536, "-quality", "85")

    # Exif TIFF and plain TIFF; LZW, 16-bit and palette TIFF are the tag plug-in's refusals.
    image(p("exif.tif"), 120, 80, "-compress", "none")
    exif(p("exif.tif"))
    tags(p("exif.tif"))
    reference(p("exif.tif"))
    image(p("plain.tif"), 120, 80, "-compress", "none", "-endian", "MSB")
    reference(p("plain.tif"))
    image(p("lzw.tif"), 120, 80, "-compress", "lzw")
    reference(p("lzw.tif"))
    image(p("deep16.tif"), 120, 80, "-depth", "16", "-compress", "none")
    image(p("palette.tif"), 120, 80, "-compress", "none", "-type", "Palette")
    reference(p("deep16.tif"))
    reference(p("palette.tif"))

    # Bitmaps of every depth, and run-length encoded ones.
    bmps = {"bmp1": ["-type", "Bilevel", "-compress", "None", "BMP3:"],
            "bmp4": ["-colors", "16", "-type", "Palette", "-compress", "None", "BMP3:"],
            "bmp8": ["-type", "Palette", "-compress", "None", "BMP3:"],
            "bmp24": ["-type", "TrueColor", "BMP3:"],
            "bmp32": ["-alpha", "set", "-define", "bmp3:alpha=true", "BMP3:"],
            "bmp8rle": ["-type", "Palette", "-compress", "RLE", "BMP3:"]}
    for name, opts in bmps.items():
        out_name = p(name + ".bmp")
        src = out_name + ".rgb"
        with open(src, "wb") as f:
            f.write(raw_rgb(75, 50))
        run(CONVERT, "-size", "75x50", "-depth", "8", "rgb:" + src, *opts[:-1], opts[-1] + out_name)
        os.remove(src)
        reference(out_name)

    # 16 bits a pixel (5-5-5), which ImageMagick does not write, by the tag library's builder.
    tiffbuild.bmp(p("bmp16.bmp"), 75, 50, 16)
    reference(p("bmp16.bmp"))

    # PNG of every colour type, GIF, Photoshop.
    pngs = {"png_grey": ["-type", "Grayscale", "PNG8:"], "png_rgb": ["-type", "TrueColor", "PNG24:"],
            "png_palette": ["-type", "Palette", "PNG8:"], "png_grey_alpha": ["-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-fx",
                                   "0.5+0.5*(i%2)", "+channel", "PNG:"],
            "png_rgba": ["-alpha", "set", "-channel", "A", "-fx", "0.5+0.5*(i%2)", "+channel", "PNG32:"],
            "png16": ["-depth", "16", "PNG48:"]}
    for name, opts in pngs.items():
        src = p(name) + ".rgb"
        with open(src, "wb") as f:
            f.write(raw_rgb(90, 60))
        run(CONVERT, "-size", "90x60", "-depth", "8", "rgb:" + src, *opts[:-1], opts[-1] + p(name + ".png"))
        os.remove(src)
        reference(p(name + ".png"))
    image(p("picture.gif"), 90, 60)
    reference(p("picture.gif"))
    image(p("picture.psd"), 90, 60)
    reference(p("picture.psd"), "[0]")

    # Maker-note items, and a user comment of only its 8-byte code.
    maker_note_jpeg(p("makernote.jpg"), p("baseline.jpg"), True, b"ASCII\0\0\0Low tide")
    maker_note_jpeg(p("exifzoom.jpg"), p("baseline.jpg"), False, b"ASCII\0\0\0")

    # The camera text block of a picture-information JPEG.
    image(p("jfif_source.jpg"), 160, 120, "-quality", "90")
    user = bytearray(b"\r\n" + b"\0" * 16 + b"Low tide".ljust(118, b" ") + b"\0" * 200)
    user[226] = 5           # picture number 5 ...
    user[227] = 2           # ... of kind 2
    text = (b"NORVANE KX-500\0[camera info]\r\nType=KX500A\r\n[picture info]\r\n"
            b"ImageSize=160-120\r\nMacro=1\r\nFlash=0\r\nShutter=16667\r\nFNumber=F2.8\r\n"
            b"ExpBias=-0.7\r\nZoom=x1.25\r\nTimeDate=1700000000\r\n[user]" + bytes(user))
    app12(p("jfif_info.jpg"), p("jfif_source.jpg"), text)
    reference(p("jfif_info.jpg"))
    app12(p("jfif_nodate.jpg"), p("jfif_source.jpg"),
          b"NORVANE KX-500\0[picture info]\r\nTimeDate=-1\r\nFNumber=F4\r\n")

    # Sounds.
    wav(p("plain.wav"), False)
    wav(p("odd_chunk.wav"), True)
    mp3(p("tagged.mp3"))


if __name__ == "__main__":
    main(sys.argv[1])
