#!/usr/bin/env python3
"""Checks the album that writer_tests wrote from the fixtures, from outside.

check_album.py TEST_DIR

- every page parses (html5lib, tidy) and every href and src names a file
  inside the album (check_pages.py);
- every published picture matches ImageMagick's -auto-orient -resize of
  its source at the same size (PSNR of at least 35 dB); the 10000 x 10
  strip is published at 800 x 1;
- the upright 640 x 480 JPEG was copied byte for byte.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages  # noqa: E402

SOURCES = ['orient1.jpg', 'orient3.jpg', 'orient6.jpg', 'orient8.jpg', 'upright640.jpg', 'big6.jpg', 'strip.jpg']


def size_of(path):
    out = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True, check=True)
    w, h = out.stdout.split()
    return int(w), int(h)


def psnr(a, b):
    run = subprocess.run(['compare', '-metric', 'PSNR', a, b, 'null:'], capture_output=True, text=True)
    text = run.stderr.split()[0] if run.stderr.split() else ''
    return float('inf') if text == 'inf' else float(text)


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
    with open(os.path.join(album, 'image', 'image5.jpg'), 'rb') as a, \
            open(os.path.join(fixtures, 'upright640.jpg'), 'rb') as b:
        if a.read() != b.read():
            problems.append('image5.jpg is not a copy of upright640.jpg')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
