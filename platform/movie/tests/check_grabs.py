#!/usr/bin/env python3
"""ImageMagick's word on the frames the movie tests grabbed: each
"<movie>.f<n>.grab.bmp" against ffmpeg's decode "<movie>.f<n>.rgb" must reach
35 dB PSNR. usage: check_grabs.py <fixture folder>"""
import glob
import os
import subprocess
import sys
import tempfile

folder = sys.argv[1]
grabs = sorted(glob.glob(os.path.join(folder, '*.grab.bmp')))
if not grabs:
    sys.exit('no grabbed frames: run kemmovie_tests first')
bad = 0
with tempfile.TemporaryDirectory() as tmp:
    for grab in grabs:
        ref = grab[:-len('.grab.bmp')] + '.rgb'
        with open(ref, 'rb') as f:
            head = f.readline().split()
            rows = f.read()
        png = os.path.join(tmp, 'ref.png')
        subprocess.run(['convert', '-size', f'{int(head[0])}x{int(head[1])}', '-depth', '8', 'rgb:-', png],
                       input=rows, check=True)
        r = subprocess.run(['compare', '-metric', 'PSNR', grab, png, 'null:'], capture_output=True, text=True)
        value = r.stderr.split()[0] if r.stderr.split() else '0'
        psnr = 99.0 if value == 'inf' else float(value)
        ok = psnr >= 35
        bad += not ok
        print(f'{os.path.basename(grab):36s} {psnr:6.1f} dB {"ok" if ok else "TOO LOW"}')
sys.exit(1 if bad else 0)
