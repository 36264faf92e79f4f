#!/usr/bin/env python3
"""ffmpeg's word on the movie the effect-track test wrote with a sepia
track: ffprobe sees one video stream, and ffmpeg's decode of its frames
matches the sepia the test made of ffmpeg's own frames of the source
("sepia.mov.f<n>.rgb") at 35 dB PSNR or more.

usage: check_effect_movie.py <folder>"""
import math
import os
import subprocess
import sys

folder = sys.argv[1]
movie = os.path.join(folder, 'sepia.mov')
if not os.path.exists(movie):
    sys.exit('no sepia.mov: run kemmovie_tests first')
kinds = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'stream=codec_type,codec_name', '-of', 'csv=p=0',
                        movie], capture_output=True, text=True, check=True).stdout.split()
print('streams:', ' '.join(kinds))
bad = sum(1 for k in kinds if k.endswith('video')) != 1
for n in (0, 7, 19):
    with open(f'{movie}.f{n}.rgb', 'rb') as f:
        w, h = (int(v) for v in f.readline().split())
        ref = f.read()
    got = subprocess.run(['ffmpeg', '-v', 'error', '-i', movie, '-vf', f'select=eq(n\\,{n})', '-vframes', '1',
                          '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], capture_output=True, check=True).stdout
    if len(got) != len(ref):
        print(f'frame {n}: {len(got)} bytes, wanted {len(ref)}')
        bad = True
        continue
    se = sum((a - b) ** 2 for a, b in zip(got, ref)) / len(ref)
    psnr = 99.0 if se == 0 else 10 * math.log10(255 * 255 / se)
    ok = psnr >= 35
    bad |= not ok
    print(f'frame {n:2d}: {psnr:5.1f} dB against our sepia of the source frame {"ok" if ok else "TOO LOW"}')
sys.exit(1 if bad else 0)
