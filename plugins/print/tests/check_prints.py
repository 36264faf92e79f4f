#!/usr/bin/env python3
"""Reads back what the print tests sent to the PDF queue.

  check_prints.py baseline <test dir>   before the tests: note the last job
                                        number in ~/PDF, forget old lists
  check_prints.py check <test dir>      after them: wait until every listed
                                        job has its PDF, then check them

out/prints.txt lists the jobs, each with the pages it must have (0: it was
aborted and must have left no PDF) and the mark printed in its footer, by
which its PDF is found among those of other test runs. Job "four" is compared page by page with a page that
ImageMagick composes from the layout: the upright picture (the third one
turned by a quarter) fitted into the printable area of A4 at 300 dpi,
centred; placement within 0.5 mm and PSNR of at least 30 dB; its second
page's header says "2 / 4"."""
import glob
import os
import pwd
import re
import subprocess
import sys
import tempfile
import time

import check_modes

PDF_DIR = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, "PDF")


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def pages_of(pdf):
    return int(re.search(r"^Pages:\s+(\d+)", run("pdfinfo", pdf), re.M).group(1))


def box_of(png, skip_top):
    """Bounding box of the coloured pixels below the header band."""
    out = run("convert", png, "-crop", "+0+%d" % skip_top, "+repage", "-colorspace", "HSL", "-channel", "G",
              "-separate", "-threshold", "40%", "-format", "%@", "info:")
    m = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", out)
    w, h, x, y = map(int, m.groups())
    return x, y + skip_top, x + w, y + h + skip_top


def fitted(frame_w, frame_h, pic_w, pic_h):
    scale = min(frame_w / pic_w, frame_h / pic_h)
    w = frame_w if frame_w / pic_w <= frame_h / pic_h else pic_w * scale
    h = pic_h * scale if frame_w / pic_w <= frame_h / pic_h else frame_h
    left = int((frame_w - w) / 2 + 0.5)
    top = int((frame_h - h) / 2 + 0.5)
    return left, top, left + int(w + 0.5), top + int(h + 0.5)


def check_four(pdf, fixtures, work):
    # The printable area that the queue reports: A4 at 300 dpi, no offsets.
    area_w, area_h = 2479, 3508
    tolerance = 300 * 0.5 / 25.4
    for page in range(1, 5):
        stem = os.path.join(work, "page%d" % page)
        run("pdftoppm", "-r", "300", "-f", str(page), "-l", str(page), "-png", "-singlefile", pdf, stem)
        rendered = stem + ".png"
        size = run("identify", "-format", "%w %h", rendered).split()
        width, height = int(size[0]), int(size[1])
        turned = page == 3
        pic_w, pic_h = (300, 400) if turned else (400, 300)
        expected = fitted(area_w, area_h, pic_w, pic_h)
        got = box_of(rendered, 0)  # the header and footer texts are black, not coloured
        for e, g in zip(expected, got):
            assert abs(e - g) <= tolerance + 1, "page %d: placed at %s, expected %s" % (page, got, expected)
        reference = stem + "_ref.png"
        rotate = ["-rotate", "90"] if turned else []
        run("convert", "-size", "%dx%d" % (width, height), "xc:white", "(",
            os.path.join(fixtures, "upright.png"), *rotate, "-filter", "Triangle", "-resize",
            "%dx%d!" % (expected[2] - expected[0], expected[3] - expected[1]), ")", "-geometry",
            "+%d+%d" % (expected[0], expected[1]), "-composite", "-crop", "x%d+0+70" % (height - 140), "+repage", reference)
        cropped = stem + "_cropped.png"
        run("convert", rendered, "-crop", "x%d+0+70" % (height - 140), "+repage", cropped)
        result = subprocess.run(["compare", "-metric", "PSNR", cropped, reference, "null:"], capture_output=True,
                                text=True)
        psnr = float(result.stderr.split()[0]) if result.stderr.split()[0] != "inf" else 99.0
        assert psnr >= 30, "page %d: PSNR %.1f dB" % (page, psnr)
        print("page %d: placed %s (expected %s), PSNR %.1f dB" % (page, got, expected, psnr))
    header = check_modes.soft_hyphens_plain(run("pdftotext", "-f", "2", "-l", "2", "-raw", pdf, "-"))
    assert "2 / 4" in header, "no '2 / 4' on page 2: %r" % header[:200]


def new_pdfs(since, seen):
    """The queue's PDFs written since a time and not yet seen; a file that
    another test removes meanwhile is passed over."""
    for path in glob.glob(os.path.join(PDF_DIR, "*.pdf")):
        if path in seen:
            continue
        try:
            if os.path.getmtime(path) >= since:
                yield path
        except OSError:
            continue


def marks_in(pdf):
    text = subprocess.run(["pdftotext", "-raw", "-f", "1", "-l", "1", pdf, "-"], capture_output=True,
                          text=True).stdout
    text = check_modes.soft_hyphens_plain(text)
    return set(re.findall(r"kemjob_\d+_[\w-]+", text))


def wait_for_listed(listed_file, since):
    """The jobs a test listed ({mark: (name, pages)}) and the PDFs found of
    them ({mark: pdf}), once every job of one or more pages has landed (the
    spooler works on its own); the PDFs older than `since` are not ours."""
    listed = [line.split() for line in open(listed_file) if line.strip()]
    wanted = {mark: (name, int(pages)) for name, pages, mark in listed}
    deadline = time.time() + 240
    seen = {}
    while True:
        for path in new_pdfs(since, set(seen.values())):
            for mark in marks_in(path) & set(wanted):
                seen[mark] = path
        missing = [m for m, (_, pages) in wanted.items() if pages > 0 and m not in seen]
        if not missing:
            return wanted, seen
        assert time.time() < deadline, "no PDF arrived for %s" % ", ".join(wanted[m][0] for m in missing)
        time.sleep(1)


def main():
    mode, test_dir = sys.argv[1], sys.argv[2]
    out = os.path.join(test_dir, "out")
    os.makedirs(out, exist_ok=True)
    baseline_file = os.path.join(out, "baseline.txt")
    listed_file = os.path.join(out, "prints.txt")
    if mode == "baseline":
        with open(baseline_file, "w") as f:
            f.write("%f\n" % (time.time() - 1))
        if os.path.exists(listed_file):
            os.remove(listed_file)
        return 0
    if not os.path.exists(listed_file):
        print("no print jobs were listed (no PDF queue): nothing to check")
        return 0
    wanted, seen = wait_for_listed(listed_file, float(open(baseline_file).read()))
    fixtures = os.path.join(test_dir, "fixtures")
    with tempfile.TemporaryDirectory() as work:
        for mark, (name, pages) in wanted.items():
            if pages == 0:
                assert mark not in seen, "%s: an aborted job left %s" % (name, seen[mark])
                print("%s: no PDF, as it was aborted" % name)
                continue
            pdf = seen[mark]
            got = pages_of(pdf)
            assert got == pages, "%s: %d pages, expected %d" % (name, got, pages)
            size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", run("pdfinfo", pdf))
            w, h = sorted((float(size.group(1)), float(size.group(2))))
            assert abs(w - 595) < 2 and abs(h - 842) < 2, size.group(0)
            print("%s: %s, %d pages of A4" % (name, os.path.basename(pdf), got))
            if name == "four":
                check_four(pdf, fixtures, work)
            check_modes.check(name, pdf, fixtures, work, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
