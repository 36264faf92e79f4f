"""The print modes' jobs, read back from their PDFs (check_prints.py calls
check() for every job it found).

photo-1x1: the test card alone on A4 landscape. Its box is recomputed from
the layout formulas (check_layouts.standard_cells); the page rendered at
300 dpi must show the card there (within 0.5 mm) and match an ImageMagick
composition of the card at that place with a PSNR of at least 30 dB. The
PDF is kept as build/tests/print/photo-1x1.pdf.

photo-2x2: 2 x 2 on A4 landscape at 50 x 50 mm: the card upright, the two
portraits turned a quarter clockwise; each picture fitted whole in its box,
the dates strip of each box left out of the comparison; pdftotext finds the
shooting dates (out/photo_dates.txt, as the locale writes them).

index-4x6: 25 pictures with their file names, two pages numbered "1 / 2"
and "2 / 2"; the names come in the order of the pictures; no word (the
footer's among them) reaches past the paper's edge.

contact-list: one column of three pictures with every detail: the camera
picture's exposure, aperture and ISO as exiftool reads them, its size; the
64 KB comment is cut to the width of its block.

contact-details: a compact camera's picture and the camera picture with
every detail: each printed text is exiftool's value for its file in the
sheet's form (exposure "1/N sec", "F" and the f-number, "ISO" and the
speed, the focal length in mm, maker, model, comment, the shooting day,
the size of the upright picture)."""
import os
import re
import shutil
import subprocess

from check_layouts import standard_cells

DPI = 300
TOLERANCE = DPI * 0.5 / 25.4
# A4 landscape as the PDF queue reports it: no unprintable margins.
LANDSCAPE = (3508, 2479)


def soft_hyphens_plain(text):
    """A printed "-" that pdftotext gives as a soft hyphen (U+00AD)."""
    return text.replace("\u00ad", "-")


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def render(pdf, page, stem):
    run("pdftoppm", "-r", str(DPI), "-f", str(page), "-l", str(page), "-png", "-singlefile", pdf, stem)
    return stem + ".png"


def coloured_box(png, area):
    """Bounding box of the coloured pixels inside area (l, t, r, b)."""
    l, t, r, b = area
    out = run("convert", png, "-crop", "%dx%d+%d+%d" % (r - l, b - t, l, t), "+repage", "-colorspace", "HSL",
              "-channel", "G", "-separate", "-threshold", "40%", "-format", "%@", "info:")
    m = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", out)
    w, h, x, y = map(int, m.groups())
    return x + l, y + t, x + w + l, y + h + t


def fit(box, pic_w, pic_h):
    """The picture whole and centred in the box."""
    bw, bh = box[2] - box[0], box[3] - box[1]
    scale = min(bw / pic_w, bh / pic_h)
    w, h = pic_w * scale, pic_h * scale
    left = box[0] + (bw - w) / 2
    top = box[1] + (bh - h) / 2
    return int(left + 0.5), int(top + 0.5), int(left + w + 0.5), int(top + h + 0.5)


def compose(size, pictures, masks, out):
    """A white page with each (file, rotation, rect) placed; masks painted black."""
    args = ["convert", "-size", "%dx%d" % size, "xc:white"]
    for path, rotate, r in pictures:
        args += ["(", path, "-rotate", str(rotate), "-filter", "Triangle", "-resize",
                 "%dx%d!" % (r[2] - r[0], r[3] - r[1]), ")", "-geometry", "+%d+%d" % (r[0], r[1]), "-composite"]
    for m in masks:
        args += ["-fill", "black", "-draw", "rectangle %d,%d %d,%d" % m]
    run(*args, out)


def masked(png, masks, out):
    args = ["convert", png]
    for m in masks:
        args += ["-fill", "black", "-draw", "rectangle %d,%d %d,%d" % m]
    run(*args, out)


def psnr(a, b):
    result = subprocess.run(["compare", "-metric", "PSNR", a, b, "null:"], capture_output=True, text=True)
    value = result.stderr.split()[0]
    return 99.0 if value == "inf" else float(value)


def check_page(pdf, page, work, expected, masks, name):
    """expected: list of (file, rotation, rect); the page matches them."""
    png = render(pdf, page, os.path.join(work, "%s_%d" % (name, page)))
    width, height = map(int, run("identify", "-format", "%w %h", png).split())
    assert abs(width - LANDSCAPE[0]) <= 2 and abs(height - LANDSCAPE[1]) <= 2, (width, height)
    for path, _, rect in expected:
        area = (max(rect[0] - 60, 0), max(rect[1] - 60, 0), min(rect[2] + 60, width), min(rect[3] + 60, height))
        got = coloured_box(png, area)
        for e, g in zip(rect, got):
            assert abs(e - g) <= TOLERANCE + 1, "%s page %d: %s placed at %s, expected %s" % (
                name, page, os.path.basename(path), got, rect)
    # The job mark of the footer lies in the last rows.
    masks = masks + [(0, height - 30, width, height)]
    reference = os.path.join(work, "%s_%d_ref.png" % (name, page))
    compose((width, height), expected, masks, reference)
    shown = os.path.join(work, "%s_%d_masked.png" % (name, page))
    masked(png, masks, shown)
    value = psnr(shown, reference)
    assert value >= 30, "%s page %d: PSNR %.1f dB" % (name, page, value)
    print("%s page %d: %d pictures in place, PSNR %.1f dB" % (name, page, len(expected), value))


def page_text(pdf, page):
    return soft_hyphens_plain(run("pdftotext", "-f", str(page), "-l", str(page), "-raw", pdf, "-"))


def inside_page(pdf, page, name):
    """Every word's box (its font's ascent to descent) lies on the paper:
    the queue has no unprintable margin, so the printable area is the page.
    Half a printer dot (0.12 pt at 300 dpi) is allowed for the driver's
    rounding."""
    slack = 0.5 * 72 / DPI
    boxes = run("pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-")
    size = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', boxes)
    width, height = float(size.group(1)), float(size.group(2))
    for word in re.finditer(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)<',
                            boxes):
        x0, y0, x1, y1 = (float(v) for v in word.groups()[:4])
        assert x0 >= -slack and y0 >= -slack and x1 <= width + slack and y1 <= height + slack, \
            "%s page %d: %r reaches past the page (%s)" % (name, page, word.group(5), word.group(0))


def exif(path, tag):
    return run("exiftool", "-s3", "-" + tag, path).strip()


def check(name, pdf, fixtures, work, out):
    page = (0, 0) + LANDSCAPE
    card = os.path.join(fixtures, "upright.png")
    if name == "photo-1x1":
        (box,), _ = standard_cells(1, 1, page, page, LANDSCAPE, (DPI, DPI), (0, 0))
        check_page(pdf, 1, work, [(card, 0, fit(box, 400, 300))], [], name)
        kept = os.path.join(os.path.dirname(os.path.dirname(out)), "print")
        os.makedirs(kept, exist_ok=True)
        shutil.copyfile(pdf, os.path.join(kept, "photo-1x1.pdf"))
    elif name == "photo-2x2":
        boxes, _ = standard_cells(2, 2, page, page, LANDSCAPE, (DPI, DPI), (50, 50))
        text_h = int(0.15 * DPI)
        expected, masks = [], []
        for box, rotate in zip(boxes, (0, 180, 180, 0)):
            expected.append((card, rotate, fit(box, 400, 300)))
            dx, dy = int((box[2] - box[0]) * 0.02), int((box[3] - box[1]) * 0.02)
            masks.append((box[0], box[3] - dy - text_h - 4, box[2], box[3] - dy + 4))
        check_page(pdf, 1, work, expected, masks, name)
        text = page_text(pdf, 1)
        for date in open(os.path.join(out, "photo_dates.txt")).read().split("\n"):
            assert date.strip() in text, "%s: no date %r on page 1: %r" % (name, date, text[:300])
        print("%s: the dates are printed" % name)
    elif name == "index-4x6":
        names = ["card.jpg", "tall_6.jpg", "tall_px.jpg", "camera.jpg", "plain.jpg"]
        for page, first, count in ((1, 0, 24), (2, 24, 1)):
            text = page_text(pdf, page)
            assert "%d / 2" % page in text, "%s: no page number on page %d" % (name, page)
            found = re.findall(r"\b(?:card|tall_6|tall_px|camera|plain)\.jpg", text)
            wanted = [names[i % 5] for i in range(first, first + count)]
            assert found == wanted, "%s page %d: names %s, expected %s" % (name, page, found, wanted)
            inside_page(pdf, page, name)
        print("%s: 25 names in order over two numbered pages, every word inside the page" % name)
    elif name == "contact-list":
        text = page_text(pdf, 1)
        card = os.path.join(fixtures, "card.jpg")
        wanted = ["%s sec" % exif(card, "ExposureTime"), "F%s" % exif(card, "FNumber"), "ISO %s" % exif(card, "ISO"),
                  "400 x 300", "64 x 48", "card.jpg", "plain.jpg", "comment.jpg", exif(card, "Make"),
                  exif(card, "Model")]
        for w in wanted:
            assert w in text, "%s: %r not printed: %r" % (name, w, text[:400])
        assert "c" * 2000 not in text, "%s: the long comment was not cut" % name
        print("%s: every detail printed (%s)" % (name, ", ".join(wanted[:3])))
    elif name == "contact-details":
        lines = [line.strip() for line in page_text(pdf, 1).split("\n")]
        for picture in ("compact.jpg", "camera.jpg"):
            path = os.path.join(fixtures, picture)
            day = run("exiftool", "-s3", "-d", "%m/%d/%Y", "-DateTimeOriginal", path).strip()
            # The size of the picture as it stands upright (orientations 5 to 8 turn it).
            size = (exif(path, "ImageWidth"), exif(path, "ImageHeight"))
            if int(exif(path, "Orientation#") or 1) >= 5:
                size = size[::-1]
            wanted = [picture, day, "%s x %s" % size,
                      "%s sec" % exif(path, "ExposureTime"), "F%s" % exif(path, "FNumber"),
                      "ISO %s" % exif(path, "ISO"), exif(path, "FocalLength"), exif(path, "Make"),
                      exif(path, "Model"), exif(path, "UserComment")]
            for w in wanted:
                assert w in lines, "%s: %s's %r is no printed line: %r" % (name, picture, w, lines)
            print("%s: %s prints %s" % (name, picture, ", ".join(wanted)))
