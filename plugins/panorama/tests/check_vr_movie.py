#!/usr/bin/env python3
"""Reads the VR movie that the panorama tests wrote from outside: ffprobe
must read it cleanly as 25 strips of 2400 x 300; an atom walk checks the
'ctyp' user data, the 152-byte 'pano' description and the 64-byte 'pHdr'
sample against bytes computed here from the layout; ffmpeg's decoded strips,
stacked, must match the picture the movie was made of (PSNR >= 35 dB).

usage: check_vr_movie.py MOVIE PICTURE.bmp
"""
import math
import struct
import subprocess
import sys

import numpy as np


def atoms(data, start, end):
    while start + 8 <= end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        head = 8
        if size == 1:
            size, head = struct.unpack(">Q", data[start + 8:start + 16])[0], 16
        elif size == 0:
            size = end - start
        if size < head or start + size > end:
            raise SystemExit("bad atom %r at %d" % (kind, start))
        yield kind, start + head, start + size
        start += size


def child(data, span, kind):
    for k, s, e in atoms(data, *span):
        if k == kind:
            return s, e
    return None


def golden(width, strip):
    t = math.atan(width * 3.14159 / (strip * 24)) * 57.29582790879778
    fixed = lambda v: int(v * 65536) & 0xFFFFFFFF
    pano = struct.pack(">I4s6xHHHII24xI36xIIIIIIIIIHHHHIIHHHH", 152, b"pano", 1, 0, 0, 1, 0, 0,
                       fixed(0.0), fixed(360.0), fixed(t), fixed(-t), 0, 0, width, strip * 24, 24, 0, 1, 24,
                       32, width, strip * 24, 0, 1, 24, 8)
    header = struct.pack(">I4sIIII24x8xII", 64, b"pHdr", 0, 0, 0, fixed(1.5 * t), 0, 0)
    return pano, header, t


def main():
    movie, picture = sys.argv[1], sys.argv[2]
    fails = []
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                            "stream=width,height,nb_frames", "-of", "csv=p=0", movie],
                           capture_output=True, text=True)
    if probe.returncode or probe.stderr.strip():
        fails.append("ffprobe: %s" % probe.stderr.strip())
    if probe.stdout.strip() != "2400,300,25":
        fails.append("ffprobe reads %r, not 2400,300,25" % probe.stdout.strip())

    data = open(movie, "rb").read()
    top = {k: (s, e) for k, s, e in atoms(data, 0, len(data))}
    moov = top[b"moov"]
    udta = child(data, moov, b"udta")
    ctyp = udta and child(data, udta, b"ctyp")
    if not ctyp or data[ctyp[0]:ctyp[1]] != b"STpn":
        fails.append("no 'ctyp' of 'STpn'")
    pano_desc = pano_sample = None
    for k, s, e in atoms(data, *moov):
        if k != b"trak":
            continue
        stbl = child(data, child(data, child(data, (s, e), b"mdia"), b"minf"), b"stbl")
        stsd = child(data, stbl, b"stsd")
        entry = data[stsd[0] + 8:stsd[1]]
        if entry[4:8] == b"pano":
            pano_desc = entry
            stsz = child(data, stbl, b"stsz")
            stco = child(data, stbl, b"stco")
            size = struct.unpack(">I", data[stsz[0] + 4:stsz[0] + 8])[0]
            if size == 0:
                size = struct.unpack(">I", data[stsz[0] + 12:stsz[0] + 16])[0]
            offset = struct.unpack(">I", data[stco[0] + 8:stco[0] + 12])[0]
            pano_sample = data[offset:offset + size]
    # The reader resolves the 'pHdr' sample through the 1-based data reference.
    if pano_desc and struct.unpack(">H", pano_desc[14:16])[0] != 1:
        fails.append("'pano' data reference index %d, not 1" % struct.unpack(">H", pano_desc[14:16])[0])
    pano, header, t = golden(2400, 300)
    if pano_desc != pano:
        fails.append("'pano' description differs:\n %s\n %s" % (pano_desc and pano_desc.hex(), pano.hex()))
    if pano_sample != header:
        fails.append("'pHdr' sample differs:\n %s\n %s" % (pano_sample and pano_sample.hex(), header.hex()))
    if abs(t - 46.3) > 0.05:
        fails.append("T is %.3f" % t)

    # Every sample as stored: the scene track plays its 25 strips as one
    # 7200-unit edit, which ffmpeg would show as the first strip alone.
    raw = subprocess.run(["ffmpeg", "-v", "error", "-ignore_editlist", "1", "-i", movie, "-fps_mode", "passthrough",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    frames = np.frombuffer(raw, np.uint8).reshape(-1, 300, 2400, 3)
    stacked = frames[:24].reshape(7200, 2400, 3).astype(np.float64)
    bmp = open(picture, "rb").read()
    offset, width, height = struct.unpack("<I", bmp[10:14])[0], *struct.unpack("<ii", bmp[18:26])
    stride = (width * 3 + 3) & ~3
    rows = np.frombuffer(bmp[offset:offset + stride * height], np.uint8).reshape(height, stride)[::-1]
    source = rows[:, :width * 3].reshape(height, width, 3)[:, :, ::-1].astype(np.float64)
    mse = np.mean((stacked - source) ** 2)
    psnr = 10 * math.log10(255 ** 2 / mse) if mse else 99
    print("strips stacked against the picture: PSNR %.1f dB" % psnr)
    if psnr < 35:
        fails.append("PSNR %.1f dB" % psnr)
    for f in fails:
        print("FAIL", f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
