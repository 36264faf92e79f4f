#!/usr/bin/env python3
"""Makes the JPEG streams the ijl15 tests read, and djpeg's decode of each
at full size and at 1/2, 1/4 and 1/8.

usage: make_jpegs.py OUTDIR

Streams come from ImageMagick: baseline at 4:2:0, 4:2:2 and 4:4:4,
progressive, grey, with restart markers, an odd size, and CMYK. For each
colour or grey stream NAME.jpg, NAME_N.pnm is djpeg's output at 1/N (PPM or
PGM, as djpeg writes it with its default, accurate settings). For the CMYK
stream, cmyk.rgb is ImageMagick's decode as 8-bit RGB. list.txt names the
streams.
"""
import os
import subprocess
import sys


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    # A scene with edges and smooth parts, made by ImageMagick itself.
    scene = ["-size", "203x141", "gradient:#ff2000-#0040ff", "(", "-size", "203x141", "pattern:checkerboard",
             "-blur", "0x1", ")", "-compose", "multiply", "-composite"]
    streams = {
        "s420": ["-sampling-factor", "2x2", "-quality", "88"],
        "s422": ["-sampling-factor", "2x1", "-quality", "88"],
        "s444": ["-sampling-factor", "1x1", "-quality", "95"],
        "prog": ["-interlace", "Plane", "-quality", "85"],
        "grey": ["-colorspace", "Gray", "-quality", "90"],
        "restart": ["-define", "jpeg:restart-interval=2", "-quality", "80"],
    }
    names = []
    for name, opts in streams.items():
        run("convert", *scene, *opts, f"{name}.jpg")
        for n in (1, 2, 4, 8):
            run("djpeg", "-scale", f"1/{n}", "-outfile", f"{name}_{n}.pnm", f"{name}.jpg")
        names.append(name)
    run("convert", *scene, "-colorspace", "CMYK", "-quality", "95", "cmyk.jpg")
    run("convert", "cmyk.jpg", "-colorspace", "sRGB", "-depth", "8", "rgb:cmyk.rgb")
    with open("list.txt", "w") as f:
        f.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main()
