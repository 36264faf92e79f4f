#!/usr/bin/env python3
"""ffprobe's word on the frame writer's movies: mjpeg, time base 1/600, the
frame count and the length; and a frame as the toolbox read it back against
ffmpeg's decode of it (PSNR at least 35 dB). usage: check_frames.py <folder>"""
import json
import math
import os
import struct
import subprocess
import sys

folder = sys.argv[1]
want = {'fps15.mov': (30, 2.0), 'fps2997.mov': (60, 1201 / 600), 'fps1000.mov': (3, 3 / 600)}
bad = 0
for name, (frames, seconds) in want.items():
    r = subprocess.run(['ffprobe', '-v', 'error', '-count_frames', '-print_format', 'json', '-show_entries',
                        'stream=codec_name,time_base,nb_read_frames:format=duration',
                        os.path.join(folder, name)], capture_output=True, text=True)
    info = json.loads(r.stdout or '{}')
    s = (info.get('streams') or [{}])[0]
    got = (s.get('codec_name'), s.get('time_base'), int(s.get('nb_read_frames', -1)),
           round(float(info.get('format', {}).get('duration', -1)), 3))
    expect = ('mjpeg', '1/600', frames, round(seconds, 3))
    ok = got == expect
    bad += not ok
    print(f'{name:14s} {got} {"ok" if ok else "WANT " + str(expect)}')

# fps15.mov.f7.grab: width, height, bottom-up BGRA rows.
with open(os.path.join(folder, 'fps15.mov.f7.grab'), 'rb') as f:
    w, h = struct.unpack('<II', f.read(8))
    grab = f.read()
ours = bytearray()
for y in range(h - 1, -1, -1):
    row = grab[y * w * 4:(y + 1) * w * 4]
    for x in range(w):
        ours += bytes((row[4 * x + 2], row[4 * x + 1], row[4 * x]))
theirs = subprocess.run(['ffmpeg', '-v', 'error', '-i', os.path.join(folder, 'fps15.mov'), '-vf', r'select=eq(n\,7)',
                         '-vframes', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], capture_output=True).stdout
if len(theirs) != len(ours):
    print(f'frame 7: ffmpeg gave {len(theirs)} bytes, the toolbox {len(ours)}')
    bad += 1
else:
    mse = sum((a - b) ** 2 for a, b in zip(ours, theirs)) / len(ours)
    psnr = 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
    ok = psnr >= 35
    bad += not ok
    print(f'frame 7 against ffmpeg: {psnr:.1f} dB {"ok" if ok else "WANT >= 35"}')
sys.exit(1 if bad else 0)
