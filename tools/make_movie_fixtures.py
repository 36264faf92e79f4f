#!/usr/bin/env python3
"""Makes the movie and sound test files with ffmpeg (and a few by hand), and
beside each one what ffprobe says of it ("<name>.probe": key=value lines) and,
for movies, ffmpeg's decode of some frames ("<name>.f<index>.rgb": width,
height and RGB rows).

usage: make_movie_fixtures.py <output folder> [--bench]
  --bench  also makes bench_640x480.avi, a one-minute 640x480 Motion-JPEG movie
"""
import json
import os
import struct
import subprocess
import sys

from qtatoms import spans

OUT = sys.argv[1]
BENCH = '--bench' in sys.argv
os.makedirs(OUT, exist_ok=True)
CREATED = '2021-06-15T08:30:45Z'
EPOCH_1904 = 2082844800   # seconds from 1904 to 1970
FRAMES = [0, 7, 19]       # the frames whose decode is kept


def ff(*args):
    subprocess.run(['ffmpeg', '-v', 'error', '-y'] + list(args), check=True)


def video_in(size='160x120', rate=10, secs=2):
    return ['-f', 'lavfi', '-i', f'testsrc=size={size}:rate={rate}:duration={secs}']


def audio_in(rate=22050, secs=2, channels=1):
    layout = 'mono' if channels == 1 else 'stereo'
    return ['-f', 'lavfi', '-i', f'sine=frequency=440:sample_rate={rate}:duration={secs}',
            '-ac', str(channels), '-ar', str(rate)] if channels == 1 else \
           ['-f', 'lavfi', '-i', f'sine=frequency=440:sample_rate={rate}:duration={secs}',
            '-af', f'aformat=channel_layouts={layout}']


def probe(name, expected_duration_ms=None):
    path = os.path.join(OUT, name)
    facts = {}
    if expected_duration_ms is None:
        r = subprocess.run(['ffprobe', '-v', 'error', '-print_format', 'json', '-show_format',
                            '-show_streams', '-count_frames', path], capture_output=True, text=True, check=True)
        j = json.loads(r.stdout)
        fmt = j['format']
        facts['duration_ms'] = round(float(fmt['duration']) * 1000)
        created = fmt.get('tags', {}).get('creation_time')
        if created:
            import datetime
            t = datetime.datetime.strptime(created[:19], '%Y-%m-%dT%H:%M:%S')
            t = t.replace(tzinfo=datetime.timezone.utc)
            facts['creation_1904'] = int(t.timestamp()) + EPOCH_1904
        for s in j['streams']:
            if s['codec_type'] == 'video':
                num, den = s['r_frame_rate'].split('/')
                facts['fps_x1000'] = round(int(num) * 1000 / int(den))
                facts['frames'] = int(s.get('nb_read_frames', 0))
                facts['width'] = s['width']
                facts['height'] = s['height']
            elif s['codec_type'] == 'audio':
                facts['sample_rate'] = int(s['sample_rate'])
                facts['channels'] = int(s['channels'])
    else:
        facts['duration_ms'] = expected_duration_ms
    with open(path + '.probe', 'w') as f:
        for k, v in facts.items():
            f.write(f'{k}={v}\n')
    return facts


def frames(name, width, height):
    path = os.path.join(OUT, name)
    for i in FRAMES:
        r = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-vf', f'select=eq(n\\,{i})', '-vframes', '1',
                            '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], capture_output=True, check=True)
        if len(r.stdout) == width * height * 3:
            with open(f'{path}.f{i}.rgb', 'wb') as f:
                f.write(f'{width} {height}\n'.encode() + r.stdout)


def movie(name, vcodec, acodec=None, extra=(), arate=22050, channels=1, pix=None):
    args = video_in() + (audio_in(arate, 2, channels) if acodec else [])
    args += ['-c:v', vcodec] + (['-pix_fmt', pix] if pix else [])
    if vcodec == 'mjpeg':
        args += ['-q:v', '3']
    if acodec:
        args += ['-c:a', acodec]
    args += ['-metadata', f'creation_time={CREATED}'] + list(extra) + [os.path.join(OUT, name)]
    ff(*args)
    probe(name)
    frames(name, 160, 120)


# --- QuickTime and AVI movies -------------------------------------------------
movie('mjpeg_pcm.mov', 'mjpeg', 'pcm_s16be')                               # 'moov' after 'mdat'
movie('mjpeg_ulaw_fast.mov', 'mjpeg', 'pcm_mulaw', ['-movflags', 'faststart'])  # 'moov' first
movie('mjpeg_ima.mov', 'mjpeg', 'adpcm_ima_qt', arate=44100, channels=2)
movie('raw_96k.mov', 'rawvideo', 'pcm_s16le', arate=96000, pix='rgb24')     # rate above 65535
movie('mjpeg_ms.mov', 'mjpeg', 'adpcm_ms')                                # Wave sound in a movie
movie('mjpeg_pcm.avi', 'mjpeg', 'pcm_s16le', arate=44100, channels=2)
movie('mjpeg_ima.avi', 'mjpeg', 'adpcm_ima_wav')
movie('mjpeg_ulaw.avi', 'mjpeg', 'pcm_mulaw', arate=8000)
movie('mjpeg_adpcm.avi', 'mjpeg', 'adpcm_ms')
movie('raw.avi', 'rawvideo', None, pix='bgr24')
# A file of another kind for the "not a movie" cases.
ff('-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=25:duration=1', '-c:v', 'mpeg1video', '-f', 'mpeg',
   os.path.join(OUT, 'system.mpg'))


def widen_mdat(src, dst):
    """The same movie with a 64-bit 'mdat' size; chunk offsets moved along."""
    data = bytearray(open(src, 'rb').read())
    out = bytearray()
    mdat_at = None
    for kind, pos, head, size in spans(data, 0, len(data)):
        if kind == b'mdat':
            mdat_at = len(out)
            out += struct.pack('>I4sQ', 1, b'mdat', size + 8) + data[pos + head:pos + size]
        else:
            out += data[pos:pos + size]

    def fix(start, end):
        for kind, pos, head, size in spans(out, start, end):
            if kind in (b'moov', b'trak', b'mdia', b'minf', b'stbl'):
                fix(pos + head, pos + size)
            elif kind == b'stco':
                n = struct.unpack('>I', out[pos + 12:pos + 16])[0]
                for i in range(n):
                    at = pos + 16 + 4 * i
                    v = struct.unpack('>I', out[at:at + 4])[0]
                    if v > mdat_at:
                        struct.pack_into('>I', out, at, v + 8)
    fix(0, len(out))
    open(dst, 'wb').write(out)


widen_mdat(os.path.join(OUT, 'mjpeg_ulaw_fast.mov'), os.path.join(OUT, 'wide_mdat.mov'))
probe('wide_mdat.mov')
frames('wide_mdat.mov', 160, 120)


def frames_at(name, times_ms):
    """ffmpeg's picture showing at each time ("<name>.t<ms>.rgb"): the last
    frame whose presentation time is not after it (the first before any)."""
    path = os.path.join(OUT, name)
    r = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v', '-show_entries', 'frame=pts_time',
                        '-of', 'csv=p=0', path], capture_output=True, text=True, check=True)
    pts = [float(x) for x in r.stdout.split()]
    for ms in times_ms:
        n = max([i for i, t in enumerate(pts) if t <= ms / 1000 + 1e-6] or [0])
        r = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-vf', f'select=eq(n\\,{n})', '-vframes', '1',
                            '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], capture_output=True, check=True)
        with open(f'{path}.t{ms}.rgb', 'wb') as f:
            f.write(b'160 120\n' + r.stdout)


def with_edits(src, dst, edits, duration_ms):
    """A copy of a movie whose 'moov' follows its 'mdat' (so no chunk moves)
    with the same edit list on every track: (length in ms, media time in
    seconds or None for an empty edit, rate); the movie lasts duration_ms."""
    data = open(src, 'rb').read()
    top = list(spans(data, 0, len(data)))
    assert [k for k, *_ in top].index(b'moov') > [k for k, *_ in top].index(b'mdat')

    def box(kind, body):
        return struct.pack('>I4s', 8 + len(body), kind) + body

    def put_duration(atom, v0_at, v1_at, value):
        a = bytearray(atom)
        if a[8] == 1:
            struct.pack_into('>Q', a, 8 + v1_at, value)
        else:
            struct.pack_into('>I', a, 8 + v0_at, value)
        return bytes(a)

    out = b''
    for kind, pos, head, size in top:
        if kind != b'moov':
            out += data[pos:pos + size]
            continue
        moov = b''
        movie_scale = None
        for k, p, h, n in spans(data, pos + head, pos + size):
            atom = data[p:p + n]
            if k == b'mvhd':
                movie_scale = struct.unpack('>I', atom[20:24] if atom[8] == 0 else atom[28:32])[0]
                atom = put_duration(atom, 16, 24, duration_ms * movie_scale // 1000)
            elif k == b'trak':
                mdhd = data.find(b'mdhd', p, p + n) - 4
                media_scale = struct.unpack('>I', data[mdhd + 20:mdhd + 24] if data[mdhd + 8] == 0
                                            else data[mdhd + 28:mdhd + 32])[0]
                elst = struct.pack('>II', 0, len(edits))
                for ms, media, rate in edits:
                    elst += struct.pack('>Iii', ms * movie_scale // 1000,
                                        -1 if media is None else round(media * media_scale), round(rate * 65536))
                body = b''
                for k2, p2, h2, n2 in spans(data, p + h, p + n):
                    if k2 == b'edts':
                        continue
                    piece = data[p2:p2 + n2]
                    if k2 == b'tkhd':
                        piece = put_duration(piece, 20, 28, duration_ms * movie_scale // 1000) + \
                            box(b'edts', box(b'elst', elst))
                    body += piece
                atom = box(b'trak', body)
            moov += atom
        out += box(b'moov', moov)
    open(dst, 'wb').write(out)


# Edit lists: a copy cut 0.55 s in (the video's edit starts half a frame into
# its first sample, the sound's inside its first chunk), and a copy whose
# video starts 0.5 s late (an empty edit first).
ff(*(video_in(secs=3) + audio_in(22050, 3) + ['-c:v', 'mjpeg', '-q:v', '3', '-c:a', 'pcm_s16be',
                                            '-metadata', f'creation_time={CREATED}',
                                            os.path.join(OUT, 'uncut.mov')]))
ff('-ss', '0.55', '-i', os.path.join(OUT, 'uncut.mov'), '-c', 'copy', os.path.join(OUT, 'edit_cut.mov'))
ff('-itsoffset', '0.5', '-i', os.path.join(OUT, 'uncut.mov'), '-i', os.path.join(OUT, 'uncut.mov'),
   '-map', '0:v', '-map', '1:a', '-c', 'copy', os.path.join(OUT, 'edit_late.mov'))
for name in ('edit_cut.mov', 'edit_late.mov'):
    probe(name)
    frames(name, 160, 120)
frames_at('edit_cut.mov', [270, 1280, 2380])
frames_at('edit_late.mov', [200, 650, 3300])

# Edit rates: a second as made, half a second held on the media at 1.55 s
# (a dwell), then the media from 1 s at twice the speed for a second. ffmpeg
# does not play edit rates, so the references are its decode of the unedited
# movie: the frame of the media time each time shows ("<name>.t<ms>.rgb"),
# and the sound laid out so (silence for the dwell, the fast part through
# asetrate) in "<name>.s16".
DWELL = [(1000, 0.0, 1), (500, 1.55, 0), (1000, 1.0, 2)]
UNCUT = os.path.join(OUT, 'uncut.mov')
with_edits(UNCUT, os.path.join(OUT, 'edit_dwell.mov'), DWELL, 2500)
for ms in (450, 1200, 1525, 2175, 2480):
    at = 0
    for length, media, rate in DWELL:
        if ms < at + length:
            break
        at += length
    n = int((media + (ms - at) / 1000 * rate) * 10)   # 10 frames a second
    r = subprocess.run(['ffmpeg', '-v', 'error', '-i', UNCUT, '-vf', f'select=eq(n\\,{n})', '-vframes', '1',
                        '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], capture_output=True, check=True)
    with open(os.path.join(OUT, f'edit_dwell.mov.t{ms}.rgb'), 'wb') as f:
        f.write(b'160 120\n' + r.stdout)


def decoded(src, chain):
    return subprocess.run(['ffmpeg', '-v', 'error', '-i', src, '-map', '0:a:0', '-af', chain, '-f', 's16le',
                           '-c:a', 'pcm_s16le', '-'], capture_output=True, check=True).stdout


with open(os.path.join(OUT, 'edit_dwell.mov.s16'), 'wb') as f:
    f.write(decoded(UNCUT, 'atrim=end_sample=22050'))
    f.write(bytes(2 * 11025))
    f.write(decoded(UNCUT, 'atrim=start_sample=22050:end_sample=66150,asetpts=N/SR/TB,asetrate=44100,'
                           'aresample=22050'))


def make_mjpa(path):
    """Two-field Motion-JPEG: each sample is the top field's picture (even
    lines, 160x60) followed by the bottom field's; the track says 160x120."""
    fields = []
    for which in ('top', 'bottom'):
        stream = subprocess.run(['ffmpeg', '-v', 'error'] + video_in() + ['-vf', f'field={which}', '-c:v', 'mjpeg',
                                                                          '-q:v', '3', '-f', 'mjpeg', '-'],
                                capture_output=True, check=True).stdout
        fields.append(split_jpegs(stream))
    work = path + '.fields'
    os.makedirs(work, exist_ok=True)
    for i, (top, bottom) in enumerate(zip(*fields)):
        open(os.path.join(work, f'{i:03d}.jpg'), 'wb').write(top + bottom)
    ff('-framerate', '10', '-f', 'image2', '-c:v', 'mjpeg', '-i', os.path.join(work, '%03d.jpg'), '-c:v', 'copy',
       '-tag:v', 'mjpa', '-metadata', f'creation_time={CREATED}', path)
    for f in os.listdir(work):
        os.remove(os.path.join(work, f))
    os.rmdir(work)
    # ffmpeg took the field's height for the track; the frame is twice it.
    data = bytearray(open(path, 'rb').read())
    tkhd = data.find(b'tkhd')
    struct.pack_into('>I', data, tkhd + 4 + (88 if data[tkhd + 4] == 1 else 76) + 4, 120 << 16)
    entry = data.find(b'mjpa', data.find(b'stsd')) - 4
    struct.pack_into('>H', data, entry + 34, 120)
    open(path, 'wb').write(data)


def strip_dht(jpeg):
    out = bytearray(jpeg[:2])
    pos = 2
    while pos + 4 <= len(jpeg):
        marker = jpeg[pos + 1]
        if marker == 0xDA:
            out += jpeg[pos:]
            break
        length = struct.unpack('>H', jpeg[pos + 2:pos + 4])[0]
        if marker != 0xC4:
            out += jpeg[pos:pos + 2 + length]
        pos += 2 + length
    return bytes(out)


def write_avi(path, jpegs, width, height, fps, first_riff=None, rec=False, odml_index=False):
    """A plain AVI of Motion-JPEG frames with an 'idx1' index. With
    first_riff, an OpenDML one: that many frames in the first RIFF (indexed
    by 'idx1'), the rest in an 'AVIX' RIFF after it, as writers do past
    1 GB; the header's length counts them all. With rec, every frame sits
    in a 'rec ' list and there is no index. With odml_index, the stream has
    an 'indx' super index of the 'ix00' index closing each movie list, and
    the 'AVIX' movie list starts with a chunk of an unknown kind whose size
    runs past the list, which a reader walking the list cannot step over."""
    def chunk(cid, body):
        return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) & 1 else b'')

    def lst(kind, body):
        return b'LIST' + struct.pack('<I', len(body) + 4) + kind + body
    rest = []
    if first_riff is not None:
        jpegs, rest = jpegs[:first_riff], jpegs[first_riff:]
    avih = struct.pack('<14I', 1000000 // fps, 0, 0, 0x10, len(jpegs), 0, 1, 0, width, height, 0, 0, 0, 0)
    strh = b'vidsMJPG' + struct.pack('<IHHIIIIIIIIhhhh', 0, 0, 0, 0, 1, fps, 0, len(jpegs) + len(rest), 0,
                                     0xFFFFFFFF, 0,
                                     0, 0, width, height)
    strf = struct.pack('<IiiHH4sIiiII', 40, width, height, 1, 24, b'MJPG', width * height * 3, 0, 0, 0, 0)
    odml = lst(b'odml', chunk(b'dmlh', struct.pack('<I', len(jpegs) + len(rest)))) if rest else b''
    # The super index, filled in once the file is laid out: two entries.
    indx = chunk(b'indx', struct.pack('<HBBI4s3I', 4, 0, 0, 2, b'00dc', 0, 0, 0) + bytes(32)) if odml_index else b''
    hdrl = lst(b'hdrl', chunk(b'avih', avih) + lst(b'strl', chunk(b'strh', strh) + chunk(b'strf', strf) + indx)
               + odml)
    movi_body = b''
    index = b''
    frames_at = []      # (RIFF, offset of the frame's data in its movie list's body, size)
    for j in jpegs:
        index += b'00dc' + struct.pack('<III', 0x10, 4 + len(movi_body), len(j))
        frames_at.append((0, 4 + len(movi_body) + (12 if rec else 0) + 8, len(j)))
        movi_body += lst(b'rec ', chunk(b'00dc', j)) if rec else chunk(b'00dc', j)
    ix_at = [(0, 4 + len(movi_body))]
    if odml_index:
        movi_body += chunk(b'ix00', bytes(24 + 8 * len(jpegs)))
    body = b'AVI ' + hdrl + lst(b'movi', movi_body) + (b'' if rec else chunk(b'idx1', index))
    data = b'RIFF' + struct.pack('<I', len(body)) + body
    movi_at = [data.find(b'movi')]      # the movie lists' bodies in the file ('movi' first)
    if rest:
        movi_body = chunk(b'zzzz', bytes(8))[:4] + struct.pack('<I', 0x7FFFFFF0) + bytes(8) if odml_index else b''
        for j in rest:
            frames_at.append((1, 4 + len(movi_body) + 8, len(j)))
            movi_body += chunk(b'00dc', j)
        ix_at.append((1, 4 + len(movi_body)))
        if odml_index:
            movi_body += chunk(b'ix00', bytes(24 + 8 * len(rest)))
        movi_at.append(len(data) + 20)
        body = b'AVIX' + lst(b'movi', movi_body)
        data += b'RIFF' + struct.pack('<I', len(body)) + body
    if odml_index:
        data = bytearray(data)
        super_entries = b''
        for riff, at in ix_at:
            mine = [(off, size) for r, off, size in frames_at if r == riff]
            ix = movi_at[riff] + at
            base = movi_at[riff]
            body = struct.pack('<HBBI4sQI', 2, 0, 1, len(mine), b'00dc', base, 0)
            body += b''.join(struct.pack('<II', off, size) for off, size in mine)
            data[ix + 8:ix + 8 + len(body)] = body
            super_entries += struct.pack('<QII', ix, 8 + len(body), len(mine))
        at = data.find(b'indx') + 8 + 24
        data[at:at + len(super_entries)] = super_entries
    open(path, 'wb').write(data)


def split_jpegs(stream):
    out, pos = [], 0
    while True:
        s = stream.find(b'\xff\xd8', pos)
        e = stream.find(b'\xff\xd9', s)
        if s < 0 or e < 0:
            return out
        out.append(stream[s:e + 2])
        pos = e + 2


make_mjpa(os.path.join(OUT, 'mjpa.mov'))
probe('mjpa.mov')
frames('mjpa.mov', 160, 120)

# The standard tables, which a decoder assumes when a frame has none.
mj = subprocess.run(['ffmpeg', '-v', 'error'] + video_in() + ['-c:v', 'mjpeg', '-q:v', '3', '-huffman', 'default',
                                                              '-f', 'mjpeg', '-'],
                    capture_output=True, check=True).stdout
write_avi(os.path.join(OUT, 'nohuff.avi'), [strip_dht(j) for j in split_jpegs(mj)], 160, 120, 10)
probe('nohuff.avi')
frames('nohuff.avi', 160, 120)
write_avi(os.path.join(OUT, 'odml.avi'), split_jpegs(mj), 160, 120, 10, first_riff=8)
probe('odml.avi')
frames('odml.avi', 160, 120)
write_avi(os.path.join(OUT, 'odml_ix.avi'), split_jpegs(mj), 160, 120, 10, first_riff=8, odml_index=True)
probe('odml_ix.avi')
frames('odml_ix.avi', 160, 120)
write_avi(os.path.join(OUT, 'rec.avi'), split_jpegs(mj), 160, 120, 10, rec=True)
probe('rec.avi')
frames('rec.avi', 160, 120)


# --- sounds -------------------------------------------------------------------
def sound(name, codec, rate, channels, secs=2, fmt=None):
    args = audio_in(rate, secs, channels) + ['-c:a', codec]
    if codec == 'libmp3lame' and not fmt:
        args += ['-id3v2_version', '3']
    if fmt:
        args += ['-f', fmt]
    ff(*(args + [os.path.join(OUT, name)]))
    probe(name)


sound('pcm16.wav', 'pcm_s16le', 44100, 2, secs=3.5)
sound('pcm8.wav', 'pcm_u8', 8000, 1)
sound('ulaw.wav', 'pcm_mulaw', 8000, 1)
sound('ima.wav', 'adpcm_ima_wav', 22050, 1)
sound('msadpcm.wav', 'adpcm_ms', 22050, 2)
sound('mp3in.wav', 'libmp3lame', 44100, 2, fmt='wav')
sound('pcm96k.wav', 'pcm_s16le', 96000, 2)
sound('mpeg1_l3.mp3', 'libmp3lame', 44100, 2)
sound('mpeg2_l3.mp3', 'libmp3lame', 22050, 1)
sound('mpeg25_l3.mp3', 'libmp3lame', 8000, 1)
sound('mpeg1_l2.mp3', 'mp2', 48000, 2, fmt='mp2')
sound('mpeg2_l2.mp3', 'mp2', 24000, 1, fmt='mp2')

# Tags: ID3 version 2.3 and version 1 on an MP3 file, an INFO comment in a Wave file.
ff(*(audio_in(22050, 1, 1) + ['-c:a', 'libmp3lame', '-id3v2_version', '3', '-write_id3v1', '1',
                              '-metadata', 'title=Harbour Song', '-metadata', 'artist=The Quay',
                              '-metadata', 'album=Tides', '-metadata', 'comment=Recorded at dawn',
                              os.path.join(OUT, 'tagged.mp3')]))
ff(*(audio_in(22050, 1, 1) + ['-c:a', 'libmp3lame', '-id3v2_version', '4', os.path.join(OUT, 'id3v24.mp3')]))
ff(*(audio_in(8000, 1, 1) + ['-c:a', 'pcm_s16le', '-metadata', 'comment=Wave note',
                             os.path.join(OUT, 'commented.wav')]))

# Layer I has no encoder: silent frames written by hand (32 kbit/s, 32000 Hz,
# one channel; 48 bytes a frame, 384 samples), two seconds' worth.
frame = bytes([0xFF, 0xFF, 0x18, 0xC0]) + bytes(44)
open(os.path.join(OUT, 'mpeg1_l1.mp3'), 'wb').write(frame * 167)
probe('mpeg1_l1.mp3')


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def midi(path):
    """Format 1, 480 ticks a quarter: one quarter-second second at 120 and
    then 240 beats a minute; a note track ending at tick 1920 (1.5 s)."""
    tempo = vlq(0) + b'\xff\x51\x03' + (500000).to_bytes(3, 'big') + \
        vlq(960) + b'\xff\x51\x03' + (250000).to_bytes(3, 'big') + vlq(0) + b'\xff\x2f\x00'
    notes = b''
    for i in range(4):
        notes += vlq(0) + bytes([0x90, 60 + i, 100]) + vlq(480) + bytes([0x80, 60 + i, 0])
    notes += vlq(0) + b'\xff\x2f\x00'
    data = b'MThd' + struct.pack('>IHHH', 6, 1, 2, 480)
    for t in (tempo, notes):
        data += b'MTrk' + struct.pack('>I', len(t)) + t
    open(path, 'wb').write(data)


midi(os.path.join(OUT, 'tempo.mid'))
probe('tempo.mid', expected_duration_ms=1500)

# --- ffmpeg's decode of the sound: "<name>.s16", interleaved 16-bit samples ---
for name in ('mjpeg_ms.mov', 'mjpeg_pcm.mov', 'mjpeg_ulaw_fast.mov', 'mjpeg_ima.mov', 'raw_96k.mov', 'mjpeg_pcm.avi',
             'mjpeg_ima.avi', 'mjpeg_ulaw.avi', 'mjpeg_adpcm.avi', 'edit_cut.mov', 'pcm16.wav', 'pcm8.wav',
             'ulaw.wav', 'ima.wav', 'msadpcm.wav', 'mp3in.wav', 'pcm96k.wav', 'mpeg1_l3.mp3', 'mpeg2_l3.mp3',
             'mpeg25_l3.mp3', 'mpeg1_l2.mp3', 'mpeg2_l2.mp3', 'mpeg1_l1.mp3'):
    ff('-i', os.path.join(OUT, name), '-map', '0:a:0', '-f', 's16le', '-c:a', 'pcm_s16le',
       os.path.join(OUT, name + '.s16'))
    # The length of ffmpeg's decode beside ffprobe's facts: for MPEG audio
    # ffprobe counts whole coded frames, the decode leaves the encoder's
    # delay and padding out.
    facts = dict(line.strip().split('=') for line in open(os.path.join(OUT, name + '.probe')))
    if 'sample_rate' in facts:
        frames = os.path.getsize(os.path.join(OUT, name + '.s16')) // (2 * int(facts['channels']))
        with open(os.path.join(OUT, name + '.probe'), 'a') as f:
            f.write(f'decoded_ms={round(frames * 1000 / int(facts["sample_rate"]))}\n')

# The Wave sound played at other rates (the pitch goes with the rate), and
# backwards: "<name>.<how>.s16".
PCM16 = os.path.join(OUT, 'pcm16.wav')
for how, chain in (('r2', 'asetrate=88200,aresample=44100'), ('r1.5', 'asetrate=66150,aresample=44100'),
                   ('r0.5', 'asetrate=22050,aresample=44100'), ('back', 'areverse'),
                   ('back2', 'areverse,asetrate=88200,aresample=44100')):
    ff('-i', PCM16, '-af', chain, '-f', 's16le', '-c:a', 'pcm_s16le', f'{PCM16}.{how}.s16')

# --- benchmark movie ------------------------------------------------------------
if BENCH:
    ff('-f', 'lavfi', '-i', 'testsrc2=size=640x480:rate=30:duration=60', '-f', 'lavfi', '-i',
       'sine=frequency=440:sample_rate=44100:duration=60', '-c:v', 'mjpeg', '-q:v', '4', '-c:a', 'pcm_s16le',
       os.path.join(OUT, 'bench_640x480.avi'))
