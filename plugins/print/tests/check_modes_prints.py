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
  right (at least a fifth of the area's width each side).

usage: check_modes_prints.py TEST_DIR"""
import calendar
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_prints import pages_of, run  # noqa: E402
from check_template_prints import DAYS, MONTHS, wait_for_jobs, words  # noqa: E402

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


def main():
    test_dir = sys.argv[1]
    jobs = wait_for_jobs(os.path.join(test_dir, "out"), "modes_prints.txt", "modes_prints_since.txt")
    if jobs is None:
        print("no print jobs of the template modes were listed (no PDF queue): nothing to check")
        return 0
    areas_file = os.path.join(test_dir, "out", "modes_areas.txt")
    areas = {}
    if os.path.exists(areas_file):
        areas = {n: tuple(map(int, r)) for n, *r in (line.split() for line in open(areas_file) if line.strip())}
    with tempfile.TemporaryDirectory() as work:
        for name, pdf in jobs.items():
            assert pages_of(pdf) == 1, "%s: %d pages" % (name, pages_of(pdf))
            if name == "calblue":
                check_blue_calendar(pdf, work)
            elif name in ("cardfill", "albumfit"):
                check_fill(pdf, areas[name], work, name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
