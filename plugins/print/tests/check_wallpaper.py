#!/usr/bin/env python3
"""Compares the wallpaper that the modes test applied (out/wallpaper.bmp: the
shipped wallpaper template with one picture, no text) with an ImageMagick
composition of the template's INI source: its background picture, drawn
again by the pictures' generator, spread over the template page, which
covers the screen; the picture filling the photo area, blended through the
template's soft photo mask. PSNR at least 30 dB; the file a 24-bit BMP of
the screen's size (identify).

usage: check_wallpaper.py TEST_DIR SOURCE_DIR"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_prints import run  # noqa: E402
from check_template_prints import fill_source, fitted, page_transform, scale_rect, size  # noqa: E402


def main():
    test_dir, source = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "tools"))
    import make_print_data
    data = os.path.join(source, "plugins", "print", "data")
    recipes = make_print_data.read_ini(os.path.join(data, "pictures.ini"))
    ini = make_print_data.read_ini(os.path.join(data, "Templates", "Wallpaper", "wall1.ini"))
    values = dict(line.split(None, 1) for line in open(os.path.join(test_dir, "out", "wallpaper.txt")))
    width, height = map(int, values["screen"].split())
    wallpaper = os.path.join(test_dir, "out", "wallpaper.bmp")
    kind = run("identify", "-format", "%m %w %h %[bit-depth] %[channels]", wallpaper).split()
    assert kind[0] in ("BMP", "BMP3") and kind[1:3] == [str(width), str(height)], "wallpaper: %s, screen %dx%d" % (kind, width, height)
    with open(wallpaper, "rb") as f:
        header = f.read(30)
    assert int.from_bytes(header[28:30], "little") == 24, "wallpaper: not 24 bits a pixel"

    with tempfile.TemporaryDirectory() as work:
        def picture(name):
            path = os.path.join(work, name + ".bmp")
            if not os.path.exists(path):
                make_print_data.draw(recipes[name], path)
            return path

        pw, ph = ini.getint("Template", "Width"), ini.getint("Template", "Height")
        s, off = page_transform((0, 0, width, height), pw, ph)
        page = scale_rect((0, 0, pw, ph), s, off)
        background = fitted(picture(ini.get("Background", "ImageName")), page, os.path.join(work, "bg.miff"),
                            "Triangle")
        canvas = os.path.join(work, "canvas.miff")
        run("convert", "-size", "%dx%d" % (width, height), "xc:black", background, "-geometry",
            "%+d%+d" % page[:2], "-composite", canvas)
        x, y = ini.getint("Photo", "PointX_01"), ini.getint("Photo", "PointY_01")
        area = (x, y, x + ini.getint("Photo", "SizeX_01"), y + ini.getint("Photo", "SizeY_01"))
        r = scale_rect(area, s, off)
        upright = os.path.join(test_dir, "fixtures", values["picture"].strip())
        pic_w, pic_h = map(int, run("identify", "-format", "%w %h", upright).split())
        photo = fitted(upright, r, os.path.join(work, "photo.miff"), "Triangle", fill_source(*size(r), pic_w, pic_h))
        part = os.path.join(work, "part.miff")
        run("convert", canvas, "-crop", "%dx%d%+d%+d" % (*size(r), r[0], r[1]), "+repage", part)
        mask = fitted(picture(ini.get("Photo", "MaskName")), r, os.path.join(work, "mask.miff"))
        blended = os.path.join(work, "blend.miff")
        run("convert", part, photo, "(", mask, "-colorspace", "Gray", "-negate", ")", "-composite", blended)
        reference = os.path.join(work, "reference.png")
        run("convert", canvas, blended, "-geometry", "%+d%+d" % r[:2], "-composite", reference)
        result = subprocess.run(["compare", "-metric", "PSNR", wallpaper, reference, "null:"], capture_output=True,
                                text=True)
        first = result.stderr.split()[0]
        psnr = 99.0 if first == "inf" else float(first)
        assert psnr >= 30, "wallpaper: PSNR %.1f dB against the composition" % psnr
        print("wallpaper: %s %dx%d, 24 bits; PSNR %.1f dB" % (kind[0], width, height, psnr))


if __name__ == "__main__":
    main()
