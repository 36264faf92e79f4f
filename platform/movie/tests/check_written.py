#!/usr/bin/env python3
"""ffprobe's word on the movies the writing tests made (in
<fixtures>/kemmovie_written), and the atoms of the files as a small reader
finds them. usage: check_written.py <fixtures folder>"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../tools'))
from qtatoms import atoms, edit_list, movie_scale, tracks_of  # noqa: E402

root = sys.argv[1]
out = os.path.join(root, 'kemmovie_written')
src = os.path.join(root, 'kemmovie_movies')
bad = []


def probe(path, count=False):
    args = ['ffprobe', '-v', 'error', '-print_format', 'json', '-show_format', '-show_streams']
    if count:
        args.append('-count_frames')
    r = subprocess.run(args + [path], capture_output=True, text=True)
    if r.returncode:
        bad.append(f'{os.path.basename(path)}: ffprobe failed: {r.stderr.strip()}')
        return {'streams': [], 'format': {}}
    return json.loads(r.stdout)


def check(name, what, got, want):
    ok = got == want
    print(f'{name:32s} {what:16s} {str(got):24s} {"ok" if ok else "WANT " + str(want)}')
    if not ok:
        bad.append(f'{name}: {what} {got} != {want}')


def near(name, what, got, want, within):
    ok = abs(got - want) <= within
    print(f'{name:32s} {what:16s} {got:<24} {"ok" if ok else "WANT " + str(want)}')
    if not ok:
        bad.append(f'{name}: {what} {got} != {want}')


def tracks(path):
    """Per track: handler type and the edit list [(start s, duration s, media time)]."""
    data = open(path, 'rb').read()
    top = list(atoms(data, 0, len(data)))
    moov = next(a for a in top if a[0] == 'moov')
    scale = movie_scale(data, moov)
    result = []
    for kind, trak in tracks_of(data, moov):
        edits, at = [], 0
        for d, media in edit_list(data, trak):
            edits.append((at / scale, d / scale, media))
            at += d
        result.append((kind, edits))
    return top, moov, data, result


# Flattened movies keep durations, codecs and the creation time, 'moov'
# first or last, its 'mvhd' first and of version 0.
for name in ('mjpeg_pcm.mov', 'mjpeg_pcm.avi'):
    want = probe(os.path.join(src, name))
    for order in ('first', 'last'):
        path = os.path.join(out, f'flat_{order}_{name}.mov')
        label = f'flat_{order}_{name}'
        got = probe(path, count=True)
        near(label, 'duration', float(got['format'].get('duration', 0)), float(want['format']['duration']), 0.05)
        check(label, 'codecs', sorted(s['codec_name'] for s in got['streams']),
              sorted(s['codec_name'] for s in want['streams']))
        created = want['format'].get('tags', {}).get('creation_time')
        check(label, 'creation_time', got['format'].get('tags', {}).get('creation_time'), created)
        vid = [s for s in got['streams'] if s['codec_type'] == 'video'][0]
        wvid = [s for s in want['streams'] if s['codec_type'] == 'video'][0]
        check(label, 'frames', vid.get('nb_read_frames'), wvid.get('nb_frames') or vid.get('nb_read_frames'))
        top, moov, data, _ = tracks(path)
        kinds = [a[0] for a in top]
        check(label, 'moov place', kinds.index('moov') < kinds.index('mdat'), order == 'first')
        first = next(atoms(data, moov[1], moov[2]))
        check(label, 'mvhd first v0', (first[0], data[first[1]]), ('mvhd', 0))

# The movie file made frame by frame: mjpeg at 1/600, 30 frames of 2 s.
path = os.path.join(out, 'frames15.mov')
got = probe(path, count=True)
v = got['streams'][0] if got['streams'] else {}
check('frames15.mov', 'codec', v.get('codec_name'), 'mjpeg')
check('frames15.mov', 'time_base', v.get('time_base'), '1/600')
check('frames15.mov', 'frames', v.get('nb_read_frames'), '30')
near('frames15.mov', 'duration', float(got['format'].get('duration', 0)), 2.0, 0.001)

# Cut and copy of 2-5 s of ten seconds.
for name, secs in (('cut7.mov', 7.0), ('copy3.mov', 3.0)):
    got = probe(os.path.join(out, name))
    near(name, 'duration', float(got['format'].get('duration', 0)), secs, 0.01)

# Sounds of 4 s and 6 s repeated under 30 s of pictures, read from the
# edit lists (ffmpeg ignores empty edits after the first).
_, _, _, trs = tracks(os.path.join(out, 'sounds30.mov'))
starts = sorted(round(s, 3) for kind, edits in trs if kind == 'soun' for s, d, media in edits if media >= 0)
check('sounds30.mov', 'sound starts', starts, [0, 4, 10, 14, 20, 24])
ends = [round(edits[-1][0] + edits[-1][1], 3) for kind, edits in trs if edits]
check('sounds30.mov', 'latest end', max(ends), 30.0)
got = probe(os.path.join(out, 'sounds30.mov'))
near('sounds30.mov', 'duration', float(got['format'].get('duration', 0)), 30.0, 0.01)

# Songs of 1.2 s and 1.5 s repeated until 6 s, a music track each.
_, _, _, trs = tracks(os.path.join(out, 'songs6.mov'))
starts = sorted(round(s, 3) for kind, edits in trs if kind == 'musi' for s, d, media in edits if media >= 0)
check('songs6.mov', 'song starts', starts, [0, 1.2, 2.7, 3.9, 5.4])
check('songs6.mov', 'latest end', max(round(edits[-1][0] + edits[-1][1], 3) for kind, edits in trs), 6.0)

# A quarter turn shows as a display matrix of 90 degrees.
got = probe(os.path.join(out, 'turned.mov'))
rot = [sd.get('rotation') for s in got['streams'] for sd in s.get('side_data_list', [])
       if sd.get('side_data_type') == 'Display Matrix']
check('turned.mov', 'rotation', [abs(r) for r in rot], [90])

# Compressed sound written as stored: ffprobe names the source's codec and
# ffmpeg decodes the same sound from both.
def decode(path):
    r = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-map', '0:a:0', '-f', 's16le', '-c:a', 'pcm_s16le',
                        '-'], capture_output=True)
    if r.returncode:
        bad.append(f'{os.path.basename(path)}: ffmpeg failed: {r.stderr.decode(errors="replace").strip()}')
    return r.stdout


for name in ('msadpcm.wav', 'ima.wav', 'ulaw.wav', 'mp3in.wav', 'mpeg1_l3.mp3', 'mpeg2_l3.mp3', 'mpeg1_l2.mp3',
             'mpeg1_l1.mp3', 'mjpeg_ms.mov', 'mjpeg_ima.mov', 'mjpeg_adpcm.avi', 'mjpeg_ima.avi'):
    source = os.path.join(src, name)
    want = [s for s in probe(source)['streams'] if s['codec_type'] == 'audio'][0]
    pcm = decode(source)
    channels = int(want['channels'])
    for kind in ('sound', 'made'):
        path = os.path.join(out, f'{kind}_{name}.mov')
        label = f'{kind}_{name}'
        got = [s for s in probe(path)['streams'] if s['codec_type'] == 'audio']
        check(label, 'codec', got[0]['codec_name'] if got else None, want['codec_name'])
        mine = decode(path)
        n = min(len(mine), len(pcm)) // (2 * channels) * 2 * channels
        frames = n // (2 * channels)
        same = mine[:n] == pcm[:n]
        check(label, 'same sound', same, True)
        # The duration the file gives is the source's sound (a 600th of a
        # second either way): what ffprobe says of the source's sound; for
        # MPEG audio files (the encoder's delay and padding left out) and
        # where ffprobe says nothing (AVI), what ffmpeg decodes of it. ffmpeg's decode of a movie keeps the last
        # MPEG frame whole.
        rate = int(want['sample_rate'])
        decoded = len(pcm) / (2 * channels) / rate
        length = decoded if name.endswith('.mp3') or 'duration' not in want else float(want['duration'])
        near(label, 'duration', round(float(got[0].get('duration', 0)) if got else 0, 4), round(length, 4), 0.0017)
        near(label, 'frames', len(mine) // (2 * channels), len(pcm) // (2 * channels),
             1152 if 'mp3' in want['codec_name'] else rate // 600 + 1)

# A second cut out of ADPCM sound: the rest keeps its length.
got = probe(os.path.join(out, 'cut_msadpcm.mov'))
whole = probe(os.path.join(src, 'msadpcm.wav'))
near('cut_msadpcm.mov', 'duration', round(float(got['format'].get('duration', 0)), 4),
     round(float(whole['format']['duration']) - 1.0, 4), 0.0017)

if bad:
    print('\n'.join(bad))
    sys.exit(1)
