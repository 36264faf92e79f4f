#!/usr/bin/env python3
"""ffprobe's and ImageMagick's word on the movies the export tests wrote
(<test folder>/exports), and their edit lists as a small atom reader finds
them (ffmpeg drops empty edits after the first one).
usage: check_exports.py <test folder>"""
import json
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../tools'))
from qtatoms import atoms, edit_list, movie_scale, tracks_of  # noqa: E402

root = sys.argv[1]
out = os.path.join(root, 'exports')
fixtures = os.path.join(root, 'fixtures', 'export')
bad = []


def check(name, what, got, want):
    ok = got == want
    print(f'{name:16s} {what:24s} {str(got):28s} {"ok" if ok else "WANT " + str(want)}')
    if not ok:
        bad.append(f'{name}: {what} {got} != {want}')


def probe(name):
    r = subprocess.run(['ffprobe', '-v', 'error', '-print_format', 'json', '-show_format', '-show_streams',
                        '-count_frames', os.path.join(out, name)], capture_output=True, text=True)
    if r.returncode:
        bad.append(f'{name}: ffprobe failed: {r.stderr.strip()}')
        return [], {}
    j = json.loads(r.stdout)
    return j['streams'], j['format']


def edits(name):
    """Per track: its handler and the (start s, end s) of its non-empty edits."""
    data = open(os.path.join(out, name), 'rb').read()
    moov = next(a for a in atoms(data, 0, len(data)) if a[0] == 'moov')
    scale = movie_scale(data, moov)
    result = []
    for kind, trak in tracks_of(data, moov):
        shown, t = [], 0
        for d, m in edit_list(data, trak):
            if m != -1:
                shown.append((round(t / scale, 3), round((t + d) / scale, 3)))
            t += d
        result.append((kind, shown))
    return result


def video(name, size, frames, seconds):
    streams, fmt = probe(name)
    v = [s for s in streams if s['codec_type'] == 'video']
    check(name, 'video streams', len(v), 1)
    if not v:
        return streams
    v = v[0]
    check(name, 'codec', v['codec_name'], 'mjpeg')
    check(name, 'size', (v['width'], v['height']), size)
    check(name, 'time base', v['time_base'], '1/600')
    check(name, 'frames', int(v.get('nb_read_frames', 0)), frames)
    check(name, 'duration', round(float(fmt.get('duration', 0)), 2), seconds)
    return streams


def audio_count(streams):
    return len([s for s in streams if s['codec_type'] == 'audio'])


def psnr(a, b):
    r = subprocess.run(['compare', '-metric', 'PSNR', a, b, 'null:'], capture_output=True, text=True)
    text = r.stderr.split()[0] if r.stderr else '0'
    return float('inf') if text == 'inf' else float(text)


video('five.mov', (320, 240), 5, 15.0)
video('small.mov', (160, 120), 5, 15.0)
video('large.mov', (640, 480), 5, 15.0)
video('fast.mov', (320, 240), 5, 0.17)
check('silent.mov', 'audio streams', audio_count(video('silent.mov', (160, 120), 2, 6.0)), 0)

# The portrait: fitted 180 x 240 with 70-pixel black bars, as ImageMagick's
# -sample fit on black; the first frame of five.mov as its slide.
with tempfile.TemporaryDirectory() as tmp:
    for movie, source, fit, box in (('portrait.mov', 'portrait.jpg', '180x240', '320x240'),
                                    ('five.mov', 's0.jpg', '320x240', '320x240'),
                                    ('large.mov', 's0.jpg', '640x480', '640x480')):
        frame, want = os.path.join(tmp, 'frame.png'), os.path.join(tmp, 'want.png')
        subprocess.run(['ffmpeg', '-v', 'error', '-y', '-i', os.path.join(out, movie), '-frames:v', '1', frame],
                       check=True)
        subprocess.run(['convert', os.path.join(fixtures, source), '-sample', fit + '!', '-background', 'black',
                        '-gravity', 'center', '-extent', box, want], check=True)
        p = psnr(frame, want)
        ok = p >= 35
        print(f'{movie:16s} {"PSNR to -sample":24s} {p:<28.1f} {"ok" if ok else "WANT 35 dB"}')
        if not ok:
            bad.append(f'{movie}: PSNR {p:.1f} dB')
        if movie == 'portrait.mov':
            # The bars: the 70 columns on each side are black.
            r = subprocess.run(['convert', frame, '-crop', '70x240+0+0', '+repage', '-format', '%[fx:maxima]', 'info:'],
                               capture_output=True, text=True)
            l = subprocess.run(['convert', frame, '-crop', '70x240+250+0', '+repage', '-format', '%[fx:maxima]',
                                'info:'], capture_output=True, text=True)
            m = subprocess.run(['convert', frame, '-crop', '10x240+75+0', '+repage', '-format', '%[fx:mean]', 'info:'],
                               capture_output=True, text=True)
            check(movie, 'bars black', (float(r.stdout) < 0.08, float(l.stdout) < 0.08), (True, True))
            check(movie, 'picture inside', float(m.stdout) > 0.2, True)

# Sounds of 4 and 6 s under 30 s of pictures: two sound tracks starting at
# 0 and 4 s, each repeated every 10 s, the last cut at the pictures' end.
streams = video('sounds30.mov', (160, 120), 10, 30.0)
check('sounds30.mov', 'audio streams', audio_count(streams), 2)
starts = sorted(round(float(s.get('start_time', 0)), 1) for s in streams if s['codec_type'] == 'audio')
check('sounds30.mov', 'audio starts', starts, [0.0, 4.0])
check('sounds30.mov', 'edits', edits('sounds30.mov'),
      [('vide', [(0.0, 30.0)]), ('soun', [(0.0, 4.0), (10.0, 14.0), (20.0, 24.0)]),
       ('soun', [(4.0, 10.0), (14.0, 20.0), (24.0, 30.0)])])
video('sounds27.mov', (160, 120), 9, 27.0)
check('sounds27.mov', 'edits', edits('sounds27.mov'),
      [('vide', [(0.0, 27.0)]), ('soun', [(0.0, 4.0), (10.0, 14.0), (20.0, 24.0)]),
       ('soun', [(4.0, 10.0), (14.0, 20.0), (24.0, 27.0)])])
# A first sound longer than the pictures: the second is not added.
check('short.mov', 'edits', edits('short.mov'), [('vide', [(0.0, 2.0)]), ('soun', [(0.0, 2.0)])])
# Empty, cut-short, MIDI, picture and missing sounds: the movie is made with
# what could be used, and nothing plays past the pictures.
streams = video('badsounds.mov', (160, 120), 4, 8.0)
check('badsounds.mov', 'audio streams > 0', audio_count(streams) > 0, True)
check('badsounds.mov', 'last edit end', max(e[1] for t in edits('badsounds.mov') for e in t[1]), 8.0)
check('keep/old.mov', 'frames', int(next(s for s in probe('keep/old.mov')[0])['nb_read_frames']), 2)

# The screen saver's data: header, index and values; JPEG slides stored as
# they are, the TIFF as a new JPEG stream, the slide stored on its side
# upright.
data = open(os.path.join(out, 'SlideData.ksd'), 'rb').read()
magic, head, frame, total, code, count, r1, r2 = struct.unpack('<4s7I', data[:32])
check('SlideData.ksd', 'header', (magic, head, frame, total, code, count, r1, r2),
      (b'slid', 32 + 8 * 4, 5000, 0, 0x100009, 4, 0, 0))
index = [struct.unpack('<2I', data[32 + 8 * i:40 + 8 * i]) for i in range(count)]
ends = [head] + [o + n for o, n in index]
check('SlideData.ksd', 'offsets follow on', [o for o, n in index], ends[:-1])
check('SlideData.ksd', 'file size', len(data), ends[-1])
pictures = [data[o:o + n] for o, n in index]
for i, name in enumerate(['s0.jpg', 's1.jpg']):
    check('SlideData.ksd', f'slide {i} = {name}', pictures[i] == open(os.path.join(fixtures, name), 'rb').read(),
          True)
with tempfile.TemporaryDirectory() as tmp:
    for i in (2, 3):
        open(os.path.join(tmp, f'{i}.jpg'), 'wb').write(pictures[i])
        check('SlideData.ksd', f'slide {i} is JPEG', pictures[i][:2], b'\xff\xd8')
    p = psnr(os.path.join(tmp, '2.jpg'), os.path.join(fixtures, 'picture.tif'))
    check('SlideData.ksd', 'TIFF slide >= 35 dB', p >= 35, True)
    size = subprocess.run(['identify', '-format', '%w %h', os.path.join(tmp, '3.jpg')], capture_output=True,
                          text=True).stdout
    check('SlideData.ksd', 'turned slide size', size, '640 480')
    top = subprocess.run(['convert', os.path.join(tmp, '3.jpg'), '-crop', '640x150+0+0', '+repage', '-scale', '1x1!',
                          '-format', '%[fx:int(255*r)] %[fx:int(255*b)]', 'info:'], capture_output=True, text=True)
    red, blue = map(int, top.stdout.split())
    check('SlideData.ksd', 'turned slide red on top', red > 180 and blue < 80, True)

if bad:
    print('\n'.join(['FAILED:'] + bad))
    sys.exit(1)
print('all export checks passed')
