#!/usr/bin/env python3
"""Checks the album that writer_tests wrote from the fixtures, from outside.

check_album.py TEST_DIR

- every page parses (html5lib, tidy) and every href and src names a file
  inside the album (check_pages.py);
- every published picture matches ImageMagick's -auto-orient -resize of
  its source at the same size (PSNR of at least 35 dB); the 10000 x 10
  strip is published at 800 x 1;
- the upright 640 x 480 JPEG was copied byte for byte;
- every <img> states the width and height its file has.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages  # noqa: E402

SOURCES = ['orient1.jpg', 'orient3.jpg', 'orient6.jpg', 'orient8.jpg', 'upright640.jpg', 'big6.jpg', 'strip.jpg',
           'orient2.jpg', 'orient4.jpg', 'orient5.jpg', 'orient7.jpg']


def size_of(path):
    out = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True, check=True)
    w, h = out.stdout.split()
    return int(w), int(h)


def psnr(a, b):
    run = subprocess.run(['compare', '-metric', 'PSNR', a, b, 'null:'], capture_output=True, text=True)
    text = run.stderr.split()[0] if run.stderr.split() else ''
    return float('inf') if text == 'inf' else float(text)


def image_sizes(page, album):
    """Each image element's WIDTH and HEIGHT against its file."""
    tree, _ = check_pages.parse_errors(page)
    problems = []
    for element in tree.iter('img'):
        path = os.path.join(album, element.get('src'))
        if not element.get('width') or not os.path.isfile(path):
            continue
        stated = (int(element.get('width')), int(element.get('height')))
        if stated != size_of(path):
            problems.append('%s: %s is %dx%d, the page says %dx%d' % (
                os.path.basename(page), element.get('src'), *size_of(path), *stated))
    return problems


def orientations(test_dir):
    """The album cells_tests wrote of orient1.jpg to orient8.jpg: each
    picture and each thumbnail against ImageMagick's -auto-orient of its
    source, the thumbnail placed on white as the writer places it."""
    album = os.path.join(test_dir, 'albums', 'orientations')
    fixtures = os.path.join(test_dir, 'fixtures')
    work = os.path.join(test_dir, 'albums', 'reference')
    os.makedirs(work, exist_ok=True)
    problems = []
    for name in sorted(os.listdir(album)):
        if name.endswith('.html'):
            problems += check_pages.check_page(os.path.join(album, name), album)
            problems += image_sizes(os.path.join(album, name), album)
    for o in range(1, 9):
        source = os.path.join(fixtures, 'orient%d.jpg' % o)
        published = os.path.join(album, 'image', 'image%d.jpg' % o)
        w, h = size_of(published)
        reference = os.path.join(work, 'orient%d.png' % o)
        subprocess.run(['convert', source, '-auto-orient', '-resize', '%dx%d!' % (w, h), reference], check=True)
        value = psnr(published, reference)
        print('orientation %d: image %dx%d, PSNR %.1f dB' % (o, w, h, value))
        if value < 35:
            problems.append('orientation %d: the picture is not upright (PSNR %.1f dB)' % (o, value))
        # The cell's thumbnail is the upright picture fitted into 160 x 120;
        # the writer fits it into 120 x 90 and centres it on 132 x 99.
        g, t = (160, 120) if o < 5 else (90, 120)
        if 3 * g > 4 * t:
            width = min(120, g)
            height = t * width // g
        else:
            height = min(90, t)
            width = g * height // t
        # Two resamplings (the cell's, then the writer's) leave the picture
        # up to a quarter pixel off ImageMagick's single one; the best of
        # those offsets is taken. A mirror or a turn scores far below (a
        # shift of one whole pixel already gives 20-24 dB).
        thumb = os.path.join(album, 'thumbnail', 'thumbnail%d.jpg' % o)
        reference = os.path.join(work, 'thumb%d.png' % o)
        best = 0
        for dx in (-0.25, 0, 0.25):
            for dy in (-0.25, 0, 0.25):
                subprocess.run(['convert', '-size', '132x99', 'xc:white', '(', source, '-auto-orient', '-filter', 'Triangle',
                                '-resize', '%dx%d!' % (g, t), '-resize', '%dx%d!' % (width, height),
                                '-virtual-pixel', 'white', '-distort', 'SRT', '0,0 1 0 %g,%g' % (dx, dy), ')',
                                '-geometry', '+%d+%d' % (66 - width // 2, 49 - height // 2), '-composite', reference],
                               check=True)
                best = max(best, psnr(thumb, reference))
        print('orientation %d: thumbnail %s, PSNR %.1f dB' % (o, 'x'.join(map(str, size_of(thumb))), best))
        if best < 35:
            problems.append('orientation %d: the thumbnail is not upright (PSNR %.1f dB)' % (o, best))
    return problems


def main(test_dir):
    album = os.path.join(test_dir, 'albums', 'fixtures')
    fixtures = os.path.join(test_dir, 'fixtures')
    problems = []
    for name in sorted(os.listdir(album)):
        if name.endswith('.html'):
            problems += check_pages.check_page(os.path.join(album, name), album)
    work = os.path.join(test_dir, 'albums', 'reference')
    os.makedirs(work, exist_ok=True)
    for n, source in enumerate(SOURCES, 1):
        published = os.path.join(album, 'image', 'image%d.jpg' % n)
        w, h = size_of(published)
        if source == 'strip.jpg':
            # A single row: which source rows it stands for is the resize
            # filter's choice; only its size is checked.
            if (w, h) != (800, 1):
                problems.append('image%d.jpg is %dx%d, not 800x1' % (n, w, h))
            continue
        reference = os.path.join(work, 'ref%d.png' % n)
        subprocess.run(['convert', os.path.join(fixtures, source), '-auto-orient', '-resize', '%dx%d!' % (w, h),
                        reference], check=True)
        value = psnr(published, reference)
        print('image%d.jpg %dx%d from %s: PSNR %.1f dB' % (n, w, h, source, value))
        if value < 35:
            problems.append('image%d.jpg differs from its source turned upright (PSNR %.1f dB)' % (n, value))
    for name in sorted(os.listdir(album)):
        if name.endswith('.html'):
            problems += image_sizes(os.path.join(album, name), album)
    problems += orientations(test_dir)
    with open(os.path.join(album, 'image', 'image5.jpg'), 'rb') as a, \
            open(os.path.join(fixtures, 'upright640.jpg'), 'rb') as b:
        if a.read() != b.read():
            problems.append('image5.jpg is not a copy of upright640.jpg')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
