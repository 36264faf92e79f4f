#!/usr/bin/env python3
"""Composes the template test's scenes (out/scenes.txt, out/scene_*.bmp)
with ImageMagick from the materials' sources and pictures drawn again by
their generator, and compares: PSNR of at least 30 dB each (most are equal).

- bg_fit, bg_fill: the material's picture fitted into (smaller factor,
  centred) or covering (larger factor, the centred part) the 500 x 740 page;
- bg_tile: the tile repeated from the top-left corner;
- frame_*: the picture's part (the numbers give the destination and the
  source part) spread over the destination, through the frame's photo mask
  when it has one, under the frame image where the frame mask is dark; a
  destination higher than wide takes the frame turned a quarter clockwise;
- stamp_*: the stamp's picture spread over its rectangle, where its mask is
  dark when it has one.
Scaled pictures take the pixel under each destination pixel's centre, as
GDI does.

usage: check_scenes.py TEST_DIR SOURCE_DIR"""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_prints import run  # noqa: E402


def centred(ow, oh, w, h):
    left, top = math.floor((ow - w) / 2 + 0.5), math.floor((oh - h) / 2 + 0.5)
    return left, top, left + math.floor(w + 0.5), top + math.floor(h + 0.5)


def fit(fw, fh, pw, ph):
    s = min(fw / pw, fh / ph)
    width_bound = fw / pw <= fh / ph
    return centred(fw, fh, fw if width_bound else pw * s, ph * s if width_bound else fh)


def cover_source(fw, fh, pw, ph):
    s = max(fw / pw, fh / ph)
    return centred(pw, ph, min(pw, fw / s), min(ph, fh / s))


def sample(src, rect_from, size, out, offset=None):
    x0, y0, x1, y1 = rect_from
    if offset is None:
        offset = "50"
    run("convert", src, "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0), "+repage", "-define",
        "sample:offset=" + offset, "-sample", "%dx%d!" % tuple(size), out)
    return out


def put(canvas, picture, mask, at, out):
    """The picture on the canvas at `at` where the mask (same size) is dark; all of it without mask."""
    if mask:
        shaped = out + ".shaped.miff"
        run("convert", picture, "(", mask, "-colorspace", "Gray", "-threshold", "50%", "-negate", ")", "-alpha",
            "off", "-compose", "CopyOpacity", "-composite", shaped)
        picture = shaped
    run("convert", canvas, picture, "-geometry", "+%d+%d" % tuple(at), "-compose", "Over", "-composite", out)
    return out


def main():
    test_dir, source = sys.argv[1], sys.argv[2]
    out_dir = os.path.join(test_dir, "out")
    sys.path.insert(0, os.path.join(source, "tools"))
    import make_print_data
    data = os.path.join(source, "plugins", "print", "data")
    recipes = make_print_data.read_ini(os.path.join(data, "pictures.ini"))
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        def picture(name, turn=False):
            path = os.path.join(work, name + ".bmp")
            if not os.path.exists(path):
                make_print_data.draw(recipes[name], path)
            if turn:
                turned = os.path.join(work, name + "_turned.bmp")
                run("convert", path, "-rotate", "90", turned)
                return turned
            return path

        def size_of(path):
            return tuple(map(int, run("identify", "-format", "%w %h", path).split()))

        for line in open(os.path.join(out_dir, "scenes.txt")):
            f = line.split()
            name, w, h, ground = f[0], int(f[1]), int(f[2]), f[3]
            ground = "#%s%s%s" % (ground[4:6], ground[2:4], ground[0:2])     # 0x00BBGGRR
            material = make_print_data.read_ini(os.path.join(data, "Materials", f[4] + ".ini"))
            nums = list(map(int, f[5:]))
            canvas = os.path.join(work, name + "_ground.miff")
            run("convert", "-size", "%dx%d" % (w, h), "xc:" + ground, canvas)
            if name.startswith("bg_"):
                pic = picture(material.get("Background", "ImageName"))
                if material.getint("Background", "Type") == 2:
                    tiled = os.path.join(work, name + "_tiled.miff")
                    run("convert", "-size", "%dx%d" % (w, h), "tile:" + pic, tiled)
                    expected = tiled
                else:
                    pw, ph = size_of(pic)
                    if name == "bg_fit":
                        d = fit(w, h, pw, ph)
                        part = sample(pic, (0, 0, pw, ph), (d[2] - d[0], d[3] - d[1]),
                                      os.path.join(work, name + "_part.miff"))
                        expected = put(canvas, part, None, d[:2], os.path.join(work, name + ".miff"))
                    else:
                        expected = sample(pic, cover_source(w, h, pw, ph), (w, h), os.path.join(work, name + ".miff"))
            elif name.startswith("frame_"):
                d, s = nums[:4], nums[4:8]
                dw, dh = d[2] - d[0], d[3] - d[1]
                turn = dw < dh
                upright = os.path.join(test_dir, "fixtures", "upright.png")
                step = canvas
                if material.get("Frame", "PhotoMaskName", fallback=""):
                    pmask = picture(material.get("Frame", "PhotoMaskName"), turn)
                    mw, mh = size_of(pmask)
                    # The picture spread over the photo mask's pixels, then those over the destination.
                    small = sample(upright, s, (mw, mh), os.path.join(work, name + "_small.miff"))
                    photo = sample(small, (0, 0, mw, mh), (dw, dh), os.path.join(work, name + "_photo.miff"))
                    mask = sample(pmask, (0, 0, mw, mh), (dw, dh), os.path.join(work, name + "_pmask.miff"))
                    step = put(step, photo, mask, d[:2], os.path.join(work, name + "_1.miff"))
                else:
                    photo = sample(upright, s, (dw, dh), os.path.join(work, name + "_photo.miff"))
                    step = put(step, photo, None, d[:2], os.path.join(work, name + "_1.miff"))
                fimage = picture(material.get("Frame", "ImageName"), turn)
                fmask = picture(material.get("Frame", "FrameMaskName"), turn)
                fw, fh = size_of(fmask)
                image = sample(fimage, (0, 0, fw, fh), (dw, dh), os.path.join(work, name + "_fimage.miff"))
                mask = sample(fmask, (0, 0, fw, fh), (dw, dh), os.path.join(work, name + "_fmask.miff"))
                expected = put(step, image, mask, d[:2], os.path.join(work, name + ".miff"))
            else:
                r = nums[:4]
                rw, rh = r[2] - r[0], r[3] - r[1]
                pic = picture(material.get("Stamp", "ImageName"))
                pw, ph = size_of(pic)
                image = sample(pic, (0, 0, pw, ph), (rw, rh), os.path.join(work, name + "_image.miff"))
                mask = None
                if material.get("Stamp", "MaskName", fallback=""):
                    m = picture(material.get("Stamp", "MaskName"))
                    mask = sample(m, (0, 0, *size_of(m)), (rw, rh), os.path.join(work, name + "_mask.miff"))
                expected = put(canvas, image, mask, r[:2], os.path.join(work, name + ".miff"))
            drawn = os.path.join(out_dir, "scene_%s.bmp" % name)
            result = subprocess.run(["compare", "-metric", "PSNR", drawn, expected, "null:"], capture_output=True,
                                    text=True)
            first = result.stderr.split()[0]
            psnr = 99.0 if first == "inf" else float(first)
            ok = psnr >= 30
            failures += not ok
            print("%s %s: PSNR %.1f dB" % ("ok  " if ok else "FAIL", name, psnr))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
