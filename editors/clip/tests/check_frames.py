#!/usr/bin/env python3
"""ffprobe's word on the frame writer's movies: mjpeg, time base 1/600, the
frame count and the length. usage: check_frames.py <folder>"""
import json
import os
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
sys.exit(1 if bad else 0)
