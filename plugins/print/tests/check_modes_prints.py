#!/usr/bin/env python3
"""Reads back what the template modes' tests printed (out/modes_prints.txt):

- "calblue": March 2004 on one calendar page, with 10 March in a colour of
  its own (blue): pdftotext gives the month name, the weekday names from the
  locale's first weekday (Sunday in the test locale) and the 31 days in
  Python calendar's order; the pixels of the printed "10" (its box from
  pdftotext -bbox, rendered with pdftoppm) are blue, those of "11" are not.
- "cardfill" and "albumfit": a portrait picture in the landscape photo area
  of a postcard and of an album page (out/modes_areas.txt gives the area
  in printer pixels, 300 dpi): the postcard's picture covers the area, the
  album's is fitted inside it, centred, with the page showing left and
  right (at least a fifth of the area's width each side). Both pages are
  compared with an ImageMagick composition of their template's source
  (the background covering the printable area; the postcard's picture
  covering its area; the album's fitted, centred and blended through the
  template's soft photo mask over the background under it): PSNR at least
  30 dB above the footer band, the picture's edges within 0.5 mm of the
  composition's and of the template's area.

usage: check_modes_prints.py TEST_DIR SOURCE_DIR"""
import calendar
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_prints import pages_of, run  # noqa: E402
from check_scenes import fit  # noqa: E402
from check_template_prints import (DAYS, MONTHS, bbox, compare_above, fitted, fill_source, page_ground,  # noqa: E402
                                   page_transform, print_data, scale_rect, size, soft_blend, wait_for_jobs, words)

DPI = 150


def word_boxes(pdf):
    """(word, xMin, yMin, xMax, yMax) in points for every word of page 1."""
    html = run("pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-")
    return [(m.group(5), *map(float, m.group(1, 2, 3, 4))) for m in re.finditer(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html)]


def blue_share(png, box):
    """The share of the box's inked pixels (not near white) that are blue."""
    x0, y0, x1, y1 = (int(v * DPI / 72) for v in box)
    out = run("convert", png, "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0), "+repage", "-depth", "8",
              "txt:-")
    inked = blue = 0
    for m in re.finditer(r"\((\d+),(\d+),(\d+)", out):
        r, g, b = map(int, m.groups())
        if r + g + b < 600:
            inked += 1
            blue += b > 150 and r < 110 and g < 110
    return blue / inked if inked else 0.0


def check_blue_calendar(pdf, work):
    tokens = words(pdf)
    at = tokens.index("March")
    week = calendar.Calendar(6)   # the test locale (en_US) starts its weeks on Sunday
    names = [DAYS[d] for d in week.iterweekdays()]
    assert tokens[at + 1:at + 8] == names, "weekdays: %s" % tokens[at + 1:at + 8]
    days = calendar.monthrange(2004, 3)[1]
    assert tokens[at + 8:at + 8 + days] == [str(d) for d in range(1, days + 1)], "days: %s" % tokens[at + 8:]
    png = os.path.join(work, "calblue")
    run("pdftoppm", "-r", str(DPI), "-f", "1", "-l", "1", "-png", "-singlefile", pdf, png)
    boxes = {w: b for w, *b in word_boxes(pdf) if w in ("10", "11")}
    ten, eleven = blue_share(png + ".png", boxes["10"]), blue_share(png + ".png", boxes["11"])
    assert ten > 0.5, "the 10th is not blue (%.2f of its ink)" % ten
    assert eleven < 0.1, "the 11th is blue too (%.2f of its ink)" % eleven
    print("calblue: March 2004 with its weekdays and days in order; the 10th %.0f%% blue, the 11th %.0f%%" %
          (100 * ten, 100 * eleven))


def picture_columns(pdf, area, work, name):
    """For each column of the area at 300 dpi, whether it is mostly the
    picture's (saturated or near black) pixels."""
    png = os.path.join(work, name)
    run("pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, png)
    x0, y0, x1, y1 = area
    # A band across the area's upper half (inside one row of the picture's
    # colour blocks), shrunk by 4 pixels at the sides.
    top, bottom = y0 + (y1 - y0) * 12 // 100, y0 + (y1 - y0) * 28 // 100
    out = run("convert", png + ".png", "-crop", "%dx%d+%d+%d" % (x1 - x0 - 8, bottom - top, x0 + 4, top), "+repage",
              "-scale", "%dx1!" % (x1 - x0 - 8), "-depth", "8", "txt:-")
    columns = []
    for m in re.finditer(r"^(\d+),0: \((\d+),(\d+),(\d+)", out, re.M):
        r, g, b = map(int, m.group(2, 3, 4))
        columns.append(max(r, g, b) - min(r, g, b) > 60 or max(r, g, b) < 60)
    return columns


def check_fill(pdf, area, work, name):
    columns = picture_columns(pdf, area, work, name)
    share = sum(columns) / len(columns)
    if name == "cardfill":
        assert share > 0.97, "postcard: the picture covers %.0f%% of the area's width" % (100 * share)
    else:
        first, last = columns.index(True), len(columns) - 1 - columns[::-1].index(True)
        left, right = first / len(columns), (len(columns) - 1 - last) / len(columns)
        assert 0.35 < share < 0.8, "album: the picture spans %.0f%% of the area's width" % (100 * share)
        assert left > 0.1 and right > 0.1 and abs(left - right) < 0.03, "album: bands %.2f and %.2f" % (left, right)
    print("%s: the picture spans %.0f%% of the area's width" % (name, 100 * share))


TEMPLATES = {"cardfill": ("Postcard", "Type1", "Landscape", "card1l.ini"),
             "albumfit": ("Album", "Landscape", "album4l.ini")}


def check_composition(pdf, name, target, printable, test_dir, source, work):
    """The page against its template composed by ImageMagick with the
    picture in the first photo area (the others stay empty)."""
    read, picture = print_data(source, work)
    ini = read("Templates", *TEMPLATES[name])
    rendered = os.path.join(work, name + "_300.png")
    run("pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, rendered[:-4])
    width, height = map(int, run("identify", "-format", "%w %h", rendered).split())
    s, off = page_transform(printable, ini.getint("Template", "Width"), ini.getint("Template", "Height"))
    ground, canvas = page_ground(ini, picture, printable, (width, height), work)
    x, y = ini.getint("Photo", "PointX_01"), ini.getint("Photo", "PointY_01")
    r = scale_rect((x, y, x + ini.getint("Photo", "SizeX_01"), y + ini.getint("Photo", "SizeY_01")), s, off)
    tolerance = 300 * 0.5 / 25.4 + 1
    assert all(abs(a - b) <= tolerance for a, b in zip(r, target)), "%s: area %s, template's %s" % (name, target, r)

    tall = os.path.join(test_dir, "fixtures", "tall_px.jpg")
    pic_w, pic_h = map(int, run("identify", "-format", "%w %h", tall).split())
    reference = os.path.join(work, name + "_ref.miff")
    if name == "cardfill":
        # The renderer repeats the sent pixels of a picture it enlarges.
        photo = fitted(tall, r, os.path.join(work, "photo.miff"), "point", fill_source(*size(r), pic_w, pic_h))
        run("convert", canvas, photo, "-geometry", "+%d+%d" % r[:2], "-composite", reference)
        expected = r
    else:
        d = fit(*size(r), pic_w, pic_h)
        expected = (r[0] + d[0], r[1] + d[1], r[0] + d[2], r[1] + d[3])
        photo = fitted(tall, expected, os.path.join(work, "photo.miff"), "Triangle")
        soft_blend(canvas, ground, None, expected, photo, picture(ini.get("Photo", "MaskName")), reference)

    a, b, psnr = compare_above(rendered, reference, height - 150, work)
    assert psnr >= 30, "%s: PSNR %.1f dB against the composition" % (name, psnr)
    saturated = ["-colorspace", "HSB", "-separate", "-delete", "0,2", "-threshold", "40%"]
    region = (max(r[0] - 60, 0), max(r[1] - 60, 0), min(r[2] + 60, width), min(r[3] + 60, height - 150))
    got, want = bbox(a, region, saturated), bbox(b, region, saturated)
    assert all(abs(g - w) <= tolerance for g, w in zip(got, want)), "%s: picture at %s, composition %s" % (
        name, got, want)
    if name == "cardfill":
        assert all(abs(g - e) <= tolerance for g, e in zip(got, expected)), "postcard: picture at %s, area %s" % (
            got, expected)
    else:
        # The photo mask's soft border lies inside the fitted picture; its
        # middle is the area's.
        inside = got[0] >= expected[0] and got[1] >= expected[1] and got[2] <= expected[2] and got[3] <= expected[3]
        centred = all(abs(got[i] + got[i + 2] - expected[i] - expected[i + 2]) <= 2 * tolerance for i in (0, 1))
        assert inside and centred, "album: picture at %s, fitted into the area at %s" % (got, expected)
    print("%s: PSNR %.1f dB against the composition; picture at %s (composition %s)" % (name, psnr, got, want))


def main():
    test_dir, source = sys.argv[1], sys.argv[2]
    jobs = wait_for_jobs(os.path.join(test_dir, "out"), "modes_prints.txt", "modes_prints_since.txt")
    if jobs is None:
        print("no print jobs of the template modes were listed (no PDF queue): nothing to check")
        return 0
    areas_file = os.path.join(test_dir, "out", "modes_areas.txt")
    areas = {}
    if os.path.exists(areas_file):
        # name, the area's rectangle and the printable area's, in printer pixels
        areas = {n: tuple(map(int, r)) for n, *r in (line.split() for line in open(areas_file) if line.strip())}
    with tempfile.TemporaryDirectory() as work:
        for name, pdf in jobs.items():
            assert pages_of(pdf) == 1, "%s: %d pages" % (name, pages_of(pdf))
            if name == "calblue":
                check_blue_calendar(pdf, work)
            elif name in ("cardfill", "albumfit"):
                check_fill(pdf, areas[name][:4], work, name)
                check_composition(pdf, name, areas[name][:4], areas[name][4:], test_dir, source, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
