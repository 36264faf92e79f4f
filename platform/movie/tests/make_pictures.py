#!/usr/bin/env python3
"""Makes the pictures the graphics-importer tests read, and ImageMagick's
decode of each.

usage: make_pictures.py OUTDIR

Every picture is made by ImageMagick (libtiff's tiffcp for the TIFF
compressions) from a small pattern written here. For each picture NAME,
NAME.rgba holds ImageMagick's decode as 8-bit red, green, blue, alpha, and
list.txt has a line "NAME<TAB>width<TAB>height<TAB>tolerance" (the largest
difference allowed per sample: 0 for lossless kinds).
"""
import os
import struct
import subprocess
import sys

CONVERT = "convert"
W, H = 37, 23        # odd sizes, so no row is a multiple of 4 bytes


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def pattern(alpha):
    """Smooth colours with a few hard edges; alpha ramps across."""
    out = bytearray()
    for y in range(H):
        for x in range(W):
            r = (x * 255) // (W - 1)
            g = (y * 255) // (H - 1)
            b = 255 - (x * 7 + y * 5) % 256 if (x // 6 + y // 6) % 2 else 40
            a = (x * 255) // (W - 1) if alpha else 255
            if alpha and y < 4:
                a = 0 if x % 2 else 255
            out += bytes((r, g, b, a))
    return bytes(out)


def write_rle4(src, dst):
    """The 4-bit bitmap src again with run-length coded rows (ImageMagick
    writes no such file): each run of one colour is one coded pair."""
    d = bytearray(open(src, "rb").read())
    off, = struct.unpack_from("<I", d, 10)
    w, h = struct.unpack_from("<ii", d, 18)
    assert struct.unpack_from("<HI", d, 28) == (4, 0)
    stride = ((w * 4 + 31) // 32) * 4
    body = bytearray()
    for y in range(abs(h)):
        row = d[off + y * stride: off + (y + 1) * stride]
        px = [(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(w)]
        x = 0
        while x < w:
            n = 1
            while x + n < w and n < 255 and px[x + n] == px[x]:
                n += 1
            body += bytes((n, px[x] << 4 | px[x]))
            x += n
        body += b"\0\0"
    body += b"\0\1"
    head = d[:off]
    struct.pack_into("<I", head, 30, 2)            # BI_RLE4
    struct.pack_into("<I", head, 34, len(body))
    struct.pack_into("<I", head, 2, len(head) + len(body))
    open(dst, "wb").write(bytes(head + body))


def check_kinds():
    """Each PNG and BMP is of the colour type, depth and coding its name says."""
    want_png = {"grey": 0, "rgb": 2, "pal": 3, "greya": 4, "rgba": 6}
    for name in os.listdir("."):
        base, ext = os.path.splitext(name)
        d = open(name, "rb").read()
        if ext == ".png" and base != "paltrns":
            kind = base.rstrip("0123456789")
            assert d[25] == want_png[kind] and d[24] == int(base[len(kind):]), name
        if ext == ".bmp":
            bits, comp = struct.unpack_from("<HI", d, 28)
            coded = {"rle8": (8, 1), "rle4": (4, 2)}
            want = coded[base[3:]] if base[3:] in coded else (int(base[3:]), None)
            assert bits == want[0] and (want[1] is None and comp in (0, 3) or comp == want[1]), name


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    with open("src_rgba.rgba", "wb") as f:
        f.write(pattern(True))
    with open("src_rgb.rgba", "wb") as f:
        f.write(pattern(False))
    raw = ["-size", f"{W}x{H}", "-depth", "8"]
    colour = [*raw, "rgba:src_rgb.rgba", "-alpha", "off"]
    alpha = [*raw, "rgba:src_rgba.rgba"]
    grey = [*colour, "-colorspace", "Gray"]

    made = []   # (name, tolerance)

    def make(name, src, *opts, tol=0, out=None):
        run(CONVERT, *src, *opts, out or name)
        made.append((name, tol))

    # PNG: every colour type and the bit depths that go with it.
    # ImageMagick brings 16-bit grey to 8 bits by its own rounding, one
    # step off others' here and there.
    for bits in (1, 2, 4, 8, 16):
        make(f"grey{bits}.png", grey, "-depth", str(bits), "-define", "png:color-type=0",
             "-define", f"png:bit-depth={bits}", tol=1 if bits == 16 else 0)
    for bits in (8, 16):
        make(f"rgb{bits}.png", colour, "-define", "png:color-type=2", "-define", f"png:bit-depth={bits}")
        make(f"rgba{bits}.png", alpha, "-define", "png:color-type=6", "-define", f"png:bit-depth={bits}")
        make(f"greya{bits}.png", [*alpha, "-colorspace", "Gray"], "-define", "png:color-type=4",
             "-define", f"png:bit-depth={bits}")
    for bits, colours in ((1, 2), (2, 4), (4, 16), (8, 200)):
        make(f"pal{bits}.png", colour, "+dither", "-colors", str(colours), "-define", f"png:bit-depth={bits}",
             out=f"PNG8:pal{bits}.png")
    binary = [*alpha, "-channel", "A", "-threshold", "50%", "+channel"]
    make("paltrns.png", binary, "+dither", "-colors", "60", out="PNG8:paltrns.png")

    # BMP: every depth, and run-length coded 8-bit rows.
    make("bmp1.bmp", colour, "-monochrome", out="BMP3:bmp1.bmp")
    for bits, colours in ((4, 16), (8, 200)):
        make(f"bmp{bits}.bmp", colour, "+dither", "-colors", str(colours), "-type", "Palette",
             "-compress", "None", out=f"BMP3:bmp{bits}.bmp")
    write_rle4("bmp4.bmp", "bmprle4.bmp")
    made.append(("bmprle4.bmp", 0))
    make("bmprle8.bmp", colour, "+dither", "-colors", "200", "-type", "Palette", "-compress", "RLE",
         out="BMP3:bmprle8.bmp")
    make("bmp16.bmp", colour, "-define", "bmp:subtype=RGB555", out="BMP:bmp16.bmp")
    make("bmp24.bmp", colour, out="BMP3:bmp24.bmp")
    make("bmp32.bmp", alpha, out="BMP:bmp32.bmp")

    # TIFF: uncompressed, PackBits and LZW, colour and grey.
    make("plain.tif", colour, "-compress", "None")
    run("tiffcp", "-c", "packbits", "plain.tif", "packbits.tif")
    made.append(("packbits.tif", 0))
    run("tiffcp", "-c", "lzw", "plain.tif", "lzw.tif")
    made.append(("lzw.tif", 0))
    make("greylzw.tif", grey, "-compress", "LZW")
    make("rgbalzw.tif", alpha, "-compress", "LZW")
    make("cmyk.tif", [*colour, "-colorspace", "CMYK"], "-compress", "RLE", tol=1)

    # GIF, with a transparent colour.
    make("pic.gif", binary, "+dither", "-colors", "60")

    # JPEG: baseline, progressive, grey, CMYK, restart markers; within
    # rounding of the two decoders.
    make("base.jpg", colour, "-quality", "90", tol=6)
    make("prog.jpg", colour, "-quality", "90", "-interlace", "Plane", tol=6)
    make("grey.jpg", grey, "-quality", "90", tol=6)
    make("cmyk.jpg", colour, "-colorspace", "CMYK", "-quality", "95", tol=8)
    make("restart.jpg", colour, "-quality", "90", "-define", "jpeg:restart-interval=1", tol=6)

    # Photoshop composites: 8 and 16 bits, grey, RGB (with alpha), CMYK, raw and RLE.
    for comp in ("None", "RLE"):
        tag = comp.lower()
        for bits in (8, 16):
            make(f"rgb{bits}{tag}.psd", colour, "-depth", str(bits), "-compress", comp)
            make(f"grey{bits}{tag}.psd", grey, "-depth", str(bits), "-compress", comp, tol=bits // 16)
            make(f"cmyk{bits}{tag}.psd", [*colour, "-colorspace", "CMYK"], "-depth", str(bits),
                 "-compress", comp, tol=1)
    # (No transparent composite here: ImageMagick writes its colours without
    # the white matte that the format lays them over.)

    check_kinds()
    with open("list.txt", "w") as f:
        for name, tol in made:
            base = os.path.splitext(name)[0] + "_" + os.path.splitext(name)[1][1:]
            src = name + "[0]"
            run(CONVERT, src, "-colorspace", "sRGB", "-alpha", "on", "-depth", "8", f"rgba:{base}.rgba")
            size = subprocess.run(["identify", "-format", "%w %h", src], check=True, capture_output=True,
                                  text=True).stdout.split()
            f.write(f"{name}\t{size[0]}\t{size[1]}\t{tol}\t{base}.rgba\n")


if __name__ == "__main__":
    main()
