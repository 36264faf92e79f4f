#!/usr/bin/env python3
"""Makes the benchmark's camera JPEGs: DISTINCT different 4000 x 3000
pictures (ImageMagick plasma, quality 92), tagged by exiftool as a camera
tags them (Exif segment first), once with a 160 x 120 embedded thumbnail and
once without; each is linked under COUNT / DISTINCT names, so that every
set holds COUNT files.

usage: make_bench_files.py OUTDIR [COUNT] [DISTINCT]
"""
import os
import subprocess
import sys

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def main(out, count=1000, distinct=20):
    base = os.path.join(out, "base")
    os.makedirs(base, exist_ok=True)
    for i in range(distinct):
        src = os.path.join(base, f"p{i:02d}.jpg")
        if os.path.exists(src):
            continue
        run(CONVERT, "-seed", str(i + 1), "-size", "800x600", "plasma:fractal", "-resize", "4000x3000!",
            "-quality", "92", "-sampling-factor", "2x1", src)
        thumb = src + ".thumb.jpg"
        run(CONVERT, src, "-thumbnail", "160x120!", "-quality", "80", thumb)
        for name, extra in (("t", ["-ThumbnailImage<=" + thumb]), ("n", [])):
            tagged = os.path.join(base, f"{name}{i:02d}.jpg")
            run("exiftool", "-q", "-q", "-o", tagged, "-JFIF:All=", "-Make=Testmaker", "-Model=Model 7",
                "-Orientation#=1", "-DateTimeOriginal=2024:05:06 07:08:09", "-ExposureTime=1/125",
                "-FNumber=4", *extra, src)
    for set_name, prefix in (("with_thumb", "t"), ("without_thumb", "n")):
        folder = os.path.join(out, set_name)
        os.makedirs(folder, exist_ok=True)
        for k in range(count):
            link = os.path.join(folder, f"IMG_{k:04d}.jpg")
            if not os.path.exists(link):
                os.link(os.path.join(base, f"{prefix}{k % distinct:02d}.jpg"), link)


if __name__ == "__main__":
    main(sys.argv[1], *(int(a) for a in sys.argv[2:]))
