#!/usr/bin/env python3
"""Reads back the template pages that the template print tests sent to the
PDF queue (out/template_prints.txt lists them with their marks).

- "album": page 1 at 300 dpi against a page that ImageMagick composes from
  the template's INI source and its pictures drawn again by the pictures'
  generator: the tiled background covering the printable area, the first
  photo area blended through the template's soft photo mask over the
  background, the second photo area through the oval frame material's
  photo mask under its frame, and the template's stamp through its mask.
  The text and the footer band are left out of the comparison (their
  fonts are the system's). PSNR at least 30 dB; the frame's and the
  stamp's places within 0.5 mm.
- "calendar12": pdftotext lists "2003 - 2004", then December 2003 to
  November 2004, each month with its seven weekday names and its days in
  order.
- "calendar2": one year label "2003 - 2004" for December and January.

usage: check_template_prints.py TEST_DIR SOURCE_DIR"""
import calendar
import configparser
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_prints import pages_of, run, wait_for_listed  # noqa: E402

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December"]
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]


def scale_rect(r, s, off):
    left, top = int(s * r[0]), int(s * r[1])
    return (left + off[0], top + off[1], left + int(s * (r[2] - r[0])) + off[0], top + int(s * (r[3] - r[1])) + off[1])


def page_transform(t, pw, ph):
    """The template page covering the target (the fill rule)."""
    tw, th = t[2] - t[0], t[3] - t[1]
    sx, sy = tw / pw, th / ph
    s = max(sx, sy)
    crop_left = crop_top = 0
    if sx >= sy:
        crop_top = (ph - int(th * pw / tw)) // 2
    else:
        crop_left = (pw - int(tw * ph / th)) // 2
    return s, (t[0] - int(s * crop_left), t[1] - int(s * crop_top))


def fill_source(frame_w, frame_h, pic_w, pic_h):
    """The centred part of the picture with the frame's aspect."""
    s = max(frame_w / pic_w, frame_h / pic_h)
    w, h = min(pic_w, frame_w / s), min(pic_h, frame_h / s)
    left, top = int((pic_w - w) / 2 + 0.5), int((pic_h - h) / 2 + 0.5)
    return left, top, int(w + 0.5), int(h + 0.5)


def size(r):
    return r[2] - r[0], r[3] - r[1]


def fitted(path, r, out, filt="point", crop=None):
    """The picture (or its crop x, y, w, h) stretched to the rectangle's size."""
    w, h = size(r)
    args = ["convert", path]
    if crop:
        args += ["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1]), "+repage"]
    if filt == "point":     # nearest pixel as GDI picks it: from the left and top edges
        run(*args, "-define", "sample:offset=0", "-sample", "%dx%d!" % (w, h), out)
    else:
        run(*args, "-filter", filt, "-resize", "%dx%d!" % (w, h), out)
    return out


def through_mask(canvas, picture, mask, r, out):
    """The picture put on the canvas at r where the (stretched) mask is dark."""
    shaped = os.path.splitext(out)[0] + "_shaped.miff"
    run("convert", picture, "(", mask, "-colorspace", "Gray", "-threshold", "50%", "-negate", ")", "-alpha", "off",
        "-compose", "CopyOpacity", "-composite", shaped)
    run("convert", canvas, shaped, "-geometry", "+%d+%d" % (r[0], r[1]), "-compose", "Over", "-composite", out)
    return out


def bbox(png, region, select):
    """Bounding box (left, top, right, bottom) of the pixels that the
    ImageMagick operators select (white) inside region."""
    x0, y0, x1, y1 = region
    # A black border makes black the colour that the trim box leaves out.
    out = run("convert", png, "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0), "+repage", *select,
              "-bordercolor", "black", "-border", "1", "-format", "%@", "info:")
    m = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", out)
    w, h, x, y = map(int, m.groups())
    return x - 1 + x0, y - 1 + y0, x - 1 + x0 + w, y - 1 + y0 + h


def page_ground(ini, picture, printable, page_size, work):
    """The template's background on the template page (its picture, or its
    tile repeated from the top-left corner) and a white page of page_size
    with that page covering the printable area: (template page, page)."""
    pw, ph = ini.getint("Template", "Width"), ini.getint("Template", "Height")
    ground = picture(ini.get("Background", "ImageName"))
    if ini.getint("Background", "Type") == 2:
        tiled = os.path.join(work, "tiled.miff")
        run("convert", "-size", "%dx%d" % (pw, ph), "tile:" + ground, tiled)
        ground = tiled
    crop = fill_source(*size(printable), pw, ph)
    canvas = os.path.join(work, "ref0.miff")
    run("convert", "-size", "%dx%d" % page_size, "xc:white", "(", fitted(ground, printable,
        os.path.join(work, "bg.miff"), crop=crop), ")", "-geometry", "+%d+%d" % printable[:2], "-composite", canvas)
    return ground, canvas


def soft_blend(canvas, ground, area, r, photo, mask, out):
    """The photo (already of r's size) blended through the soft photo mask
    stretched over r, over the background under it: the template page's
    part under the template area, or with no area the page's own pixels."""
    if area:
        part = fitted(ground, r, out + ".part.miff", crop=(area[0], area[1], *size(area)))
    else:
        part = out + ".part.miff"
        run("convert", canvas, "-crop", "%dx%d+%d+%d" % (*size(r), r[0], r[1]), "+repage", part)
    stretched = fitted(mask, r, out + ".mask.miff")
    blended = out + ".blend.miff"
    run("convert", part, photo, "(", stretched, "-colorspace", "Gray", "-negate", ")", "-composite", blended)
    run("convert", canvas, blended, "-geometry", "+%d+%d" % r[:2], "-composite", out)
    return out


def compare_above(rendered, reference, cut, work):
    """PSNR of the print against the composition with everything from the
    row `cut` down painted white (text and the footer band, drawn in the
    system's fonts). Both are softened alike over 1.5 pixels (a tenth of a
    millimetre at 300 dpi): which of two neighbouring pixels a scaled
    picture repeats at a step is the renderer's choice. Gives the two
    compared pictures and the PSNR."""
    width = int(run("identify", "-format", "%w", rendered))
    blank = ["-fill", "white", "-draw", "rectangle 0,%d %d,%d" % (cut, width, 1 << 20), "-blur", "0x1.5"]
    a, b = os.path.join(work, "a.miff"), os.path.join(work, "b.miff")
    run("convert", rendered, *blank, a)
    run("convert", reference, *blank, b)
    result = subprocess.run(["compare", "-metric", "PSNR", a, b, "null:"], capture_output=True, text=True)
    first = result.stderr.split()[0]
    return a, b, (99.0 if first == "inf" else float(first))


def print_data(source, work):
    """The print data's source files: (read(path below the data folder) of
    an INI file, picture(name) drawn again by the pictures' generator into
    work, once)."""
    sys.path.insert(0, os.path.join(source, "tools"))
    import make_print_data
    data = os.path.join(source, "plugins", "print", "data")
    recipes = make_print_data.read_ini(os.path.join(data, "pictures.ini"))

    def read(*path):
        return make_print_data.read_ini(os.path.join(data, *path))

    def picture(name):
        path = os.path.join(work, name + ".bmp")
        if not os.path.exists(path):
            make_print_data.draw(recipes[name], path)
        return path
    return read, picture


def check_album(pdf, test_dir, source, work):
    read, picture = print_data(source, work)
    ini = read("Templates", "Album", "Portrait", "album2p.ini")
    frame = read("Materials", "Frame", "Type1", "oval.ini")

    values = dict(line.split(None, 1) for line in open(os.path.join(test_dir, "out", "template_album.txt")))
    printable = tuple(map(int, values["printable"].split()))
    text = tuple(map(int, values["text"].split()))
    rendered = os.path.join(work, "album.png")
    run("pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, rendered[:-4])
    width, height = map(int, run("identify", "-format", "%w %h", rendered).split())
    s, off = page_transform(printable, ini.getint("Template", "Width"), ini.getint("Template", "Height"))
    tiled, canvas = page_ground(ini, picture, printable, (width, height), work)
    upright = os.path.join(test_dir, "fixtures", "upright.png")
    pic_w, pic_h = map(int, run("identify", "-format", "%w %h", upright).split())
    areas = []
    for i in (1, 2):
        x, y = ini.getint("Photo", "PointX_%02d" % i), ini.getint("Photo", "PointY_%02d" % i)
        areas.append((x, y, x + ini.getint("Photo", "SizeX_%02d" % i), y + ini.getint("Photo", "SizeY_%02d" % i)))

    # Area 1: the picture over the background's part, blended through the soft mask.
    r1 = scale_rect(areas[0], s, off)
    photo1 = fitted(upright, r1, os.path.join(work, "photo1.miff"), "Triangle", fill_source(*size(r1), pic_w, pic_h))
    step1 = soft_blend(canvas, tiled, areas[0], r1, photo1, picture(ini.get("Photo", "MaskName")),
                       os.path.join(work, "ref1.miff"))

    # Area 2: the picture through the frame's photo mask, then the frame through its mask.
    r2 = scale_rect(areas[1], s, off)
    photo2 = fitted(upright, r2, os.path.join(work, "photo2.miff"), "Triangle", fill_source(*size(r2), pic_w, pic_h))
    pmask = fitted(picture(frame.get("Frame", "PhotoMaskName")), r2, os.path.join(work, "pmask.miff"))
    step2 = through_mask(step1, photo2, pmask, r2, os.path.join(work, "ref2.miff"))
    fimage = fitted(picture(frame.get("Frame", "ImageName")), r2, os.path.join(work, "fimage.miff"))
    fmask = fitted(picture(frame.get("Frame", "FrameMaskName")), r2, os.path.join(work, "fmask.miff"))
    step3 = through_mask(step2, fimage, fmask, r2, os.path.join(work, "ref3.miff"))

    # The template's stamp.
    sx, sy = ini.getint("Stamp", "PointX"), ini.getint("Stamp", "PointY")
    rs = scale_rect((sx, sy, sx + ini.getint("Stamp", "SizeX"), sy + ini.getint("Stamp", "SizeY")), s, off)
    simage = fitted(picture(ini.get("Stamp", "ImageName")), rs, os.path.join(work, "simage.miff"))
    smask = fitted(picture(ini.get("Stamp", "MaskName")), rs, os.path.join(work, "smask.miff"))
    reference = through_mask(step3, simage, smask, rs, os.path.join(work, "reference.miff"))

    # The text and the footer band are left out.
    cut = min(text[1], height - 140) - 10
    a, b, psnr = compare_above(rendered, reference, cut, work)
    assert psnr >= 30, "album: PSNR %.1f dB against the composition" % psnr

    tolerance = 300 * 0.5 / 25.4 + 1
    # The frame's outer edge (saturated), above the stamp.
    saturated = ["-colorspace", "HSB", "-separate", "-delete", "0,2", "-threshold", "40%"]
    region = (0, r2[1] - 40, width, rs[1] - 20)
    for name, png in (("print", a), ("composition", b)):
        box = bbox(png, region, saturated)
        for got, want in zip(box[:3], r2[:3]):
            assert abs(got - want) <= tolerance, "album frame (%s): %s, expected %s" % (name, box, r2)
    # The stamp: its star's extent in both.
    star = ["-fx", "r>0.8 && g>0.5 && b<0.35 ? 1 : 0"]    # yellow to orange, not the frame's ochre
    near = (rs[0] - 60, rs[1] - 60, min(rs[2] + 60, width), min(rs[3] + 60, height))
    got, want = bbox(rendered, near, star), bbox(reference, near, star)
    for g, w in zip(got, want):
        assert abs(g - w) <= tolerance, "album stamp: %s, composition %s" % (got, want)
    print("album: PSNR %.1f dB; frame at %s, stamp at %s (composition %s)" % (psnr, r2, got, want))


def words(pdf):
    # A printed "-" may come back as a soft hyphen, as some fonts name it.
    return run("pdftotext", "-raw", "-f", "1", "-l", "1", pdf, "-").replace("\u00ad", "-").split()


def check_calendar(pdf, first_month, first_year, months):
    tokens = words(pdf)
    assert tokens[:3] == [str(first_year), "-", str(first_year + 1)], "year label: %s" % tokens[:3]
    assert sum(1 for t in tokens if t == str(first_year + 1)) == 1, "more than one year label"
    at = 3
    week = calendar.Calendar(6)   # the test locale (en_US) starts its weeks on Sunday
    names = [DAYS[d] for d in week.iterweekdays()]
    y, m = first_year, first_month
    for _ in range(months):
        assert tokens[at] == MONTHS[m - 1], "expected %s at %d: %s" % (MONTHS[m - 1], at, tokens[at:at + 5])
        at += 1
        assert tokens[at:at + 7] == names, "%s %d: weekdays %s" % (MONTHS[m - 1], y, tokens[at:at + 7])
        at += 7
        days = calendar.monthrange(y, m)[1]
        assert tokens[at:at + days] == [str(d) for d in range(1, days + 1)], "%s %d: days %s" % (
            MONTHS[m - 1], y, tokens[at:at + days])
        at += days
        m += 1
        if m > 12:
            m, y = 1, y + 1
    print("calendar: %d months from %s %d with their days in order" % (months, MONTHS[first_month - 1], first_year))


def wait_for_jobs(out, list_name, since_name):
    """The PDFs of the jobs a test listed ({name: pdf}), waited for; None
    when nothing was listed (no PDF queue)."""
    listed_file = os.path.join(out, list_name)
    if not os.path.exists(listed_file):
        return None
    wanted, seen = wait_for_listed(listed_file, float(open(os.path.join(out, since_name)).read()))
    return {wanted[mark][0]: path for mark, path in seen.items()}


def main():
    test_dir, source = sys.argv[1], sys.argv[2]
    jobs = wait_for_jobs(os.path.join(test_dir, "out"), "template_prints.txt", "template_prints_since.txt")
    if jobs is None:
        print("no template print jobs were listed (no PDF queue): nothing to check")
        return 0
    with tempfile.TemporaryDirectory() as work:
        for name, pdf in jobs.items():
            assert pages_of(pdf) == 1, "%s: %d pages" % (name, pages_of(pdf))
            if name == "album":
                check_album(pdf, test_dir, source, work)
            elif name == "calendar12":
                check_calendar(pdf, 12, 2003, 12)
            elif name == "calendar2":
                check_calendar(pdf, 12, 2003, 2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
