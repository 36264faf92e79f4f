#!/usr/bin/env python3
"""Reference development of camera raw files, written apart from the
plug-in from the description of the file layout and the pipeline. The
tests compare the plug-in's pictures with this one's, pixel for pixel.

usage: camraw_ref.py CURVEDIR FILE.krf OUT.rgb
  writes the developed picture as 8-bit red, green, blue, rows top down
  (exit status 2 when the file is refused).
"""
import struct
import sys

BAND_ROWS = 32
CUT_TOLERANCE = 1e-6


class Refused(Exception):
    pass


def load_curves(folder):
    curves = []
    for cid in range(1000, 1004):
        with open("%s/curve%d.bin" % (folder, cid), "rb") as f:
            curves.append(list(struct.unpack(">65536H", f.read())))
    return curves


# ---------------------------------------------------------------- the file

class Bytes:
    def __init__(self, data):
        self.data = data
        self.e = ">" if data[:2] == b"MM" else "<"

    def has(self, at, n):
        return 0 <= at and at + n <= len(self.data)

    def u16(self, at):
        return struct.unpack_from(self.e + "H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from(self.e + "I", self.data, at)[0]


def entries(b, at):
    """(tag, type, count, first 16-bit value, second 16-bit value, 32-bit
    value) of each entry of the IFD at `at` that lies in the file."""
    if not b.has(at, 2):
        return
    for i in range(b.u16(at)):
        e = at + 2 + 12 * i
        if not b.has(e, 12):
            return
        yield b.u16(e), b.u16(e + 2), b.u32(e + 4), b.u16(e + 8), b.u16(e + 10), b.u32(e + 8)


def integer(typ, h0, word):
    return h0 if typ in (3, 8) else word


def words(b, at, n):
    if not b.has(at, 2 * n):
        return None
    return [b.u16(at + 2 * i) for i in range(n)]


def parse(data):
    b = Bytes(data)
    info = dict(motorola=data[:2] == b"MM", width=0, height=0, sample_bits=0, strip=0,
                red_balance=0, blue_balance=0, cfa=[0, 0, 0, 0], black=[0] * 4, tone=0,
                matrix=[0] * 9, detail_gain=0, chroma=[0] * 6, valid=[0, 0], coring=0,
                out_width=0, out_height=0)
    if len(data) < 2:
        return info
    exif = note = 0
    for tag, typ, count, h0, h1, word in entries(b, 8):
        if tag == 256:
            info["width"] = integer(typ, h0, word)
        elif tag == 257:
            info["height"] = integer(typ, h0, word)
        elif tag == 258:
            info["sample_bits"] = integer(typ, h0, word)
        elif tag == 273:
            short = typ in (3, 8)
            if count <= 1 or (short and count == 2):
                info["strip"] = integer(typ, h0, word)
            elif b.has(word, 2 if short else 4):
                info["strip"] = b.u16(word) if short else b.u32(word)
        elif tag == 34665:
            exif = integer(typ, h0, word)
    if exif:
        for tag, typ, count, h0, h1, word in entries(b, exif):
            if tag == 41730 and count >= 8 and b.has(word, 8):
                info["cfa"] = list(data[word + 4:word + 8])
            elif tag == 37500 and count > 4:
                note = word
    if note:
        for tag, typ, count, h0, h1, word in entries(b, note + 8):
            if tag == 0x1011:
                info["matrix"] = words(b, word, 9) or info["matrix"]
            elif tag == 0x1012:
                info["black"] = words(b, word, 4) or info["black"]
            elif tag == 0x102B:
                info["chroma"] = words(b, word, 6) or info["chroma"]
            elif tag == 0x1017:
                info["red_balance"] = (h0, h1)
            elif tag == 0x1018:
                info["blue_balance"] = (h0, h1)
            elif tag == 0x102C:
                info["valid"] = [h0, h1]
            elif tag == 0x1029:
                info["tone"] = integer(typ, h0, word) & 0xFFFF
            elif tag == 0x102A:
                info["detail_gain"] = integer(typ, h0, word) & 0xFFFF
            elif tag == 0x102D:
                info["coring"] = integer(typ, h0, word) & 0xFFFF
            elif tag == 0x102E:
                info["out_width"] = integer(typ, h0, word)
            elif tag == 0x102F:
                info["out_height"] = integer(typ, h0, word)
    return info


def strip_table(data):
    """Strip offsets and byte counts of the first IFD, and the field count
    of the maker note (1 when absent)."""
    b = Bytes(data)

    def values(typ, count, h0, h1, word):
        if count == 1:
            return [integer(typ, h0, word)]
        size = 2 if typ == 3 else 4
        if count * size <= 4:
            return [h0, h1]
        return [b.u16(word + size * i) if size == 2 else b.u32(word + size * i) for i in range(count)]

    offsets = counts = None
    exif = fields = 0
    for tag, typ, count, h0, h1, word in entries(b, 8):
        if tag == 273:
            offsets = values(typ, count, h0, h1, word)
        elif tag == 279:
            counts = values(typ, count, h0, h1, word)
        elif tag == 34665:
            exif = word
    note = 0
    for tag, typ, count, h0, h1, word in entries(b, exif):
        if tag == 37500:
            note = word
    for tag, typ, count, h0, h1, word in entries(b, note + 8):
        if tag == 0x103F:
            fields = h0
    return offsets, counts, fields or 1


def expand_packed(data, info):
    """The 16-bit samples of a 12-bit file, rows in picture order, each
    scaled to 16 bits and stored in the file's byte order, as the work
    file holds them."""
    w, h = info["width"], info["height"]
    offsets, counts, fields = strip_table(data)
    out = bytearray(2 * w * h)
    fmt = ">H" if info["motorola"] else "<H"
    per_group = len(offsets) // fields
    for g in range(fields):
        row = g
        for k in range(per_group):
            s = g * per_group + k
            src = data[offsets[s]:offsets[s] + counts[s]]
            rows = (8 * counts[s] // 12) // w
            pos = 0
            for r in range(rows):
                y = row + r * fields
                for x in range(w):
                    word = src[pos] << 8 | src[pos + 1]
                    if x % 2 == 0:
                        v, pos = word >> 4, pos + 1
                    else:
                        v, pos = word & 0xFFF, pos + 2
                    struct.pack_into(fmt, out, 2 * (y * w + x), (v << 4) & 0xFFFF)
            row += rows * fields
    return bytes(out)


def read_mosaic(data):
    info = parse(data)
    if info["sample_bits"] == 12:
        samples = expand_packed(data, info)
        info["sample_bits"] = 16
    else:
        samples = data[info["strip"]:]
    w, h = info["width"], info["height"]
    ow, oh = info["out_width"], info["out_height"]
    if w * h == 0 or ow == 0 or oh == 0 or ow + 3 > w or oh + 3 > h:
        raise Refused("size")
    bits, shift = info["valid"]
    wide = bits > 8
    if not 1 <= bits <= 16 or info["sample_bits"] != (16 if wide else 8):
        raise Refused("bits")
    n = w * h
    if wide:
        take = min(n, len(samples) // 2)
        mosaic = list(struct.unpack_from("<%dH" % take, samples, 0)) + [0] * (n - take)
        right = (16 - bits - shift) % 32
        if info["motorola"]:
            mosaic = [((v >> 8) | (v << 8)) & 0xFFFF for v in mosaic]
        mosaic = [v >> right for v in mosaic]
    else:
        take = min(n, len(samples))
        mosaic = list(samples[:take]) + [0] * (n - take)
    return info, mosaic


# --------------------------------------------------------- the development

RED_AT = {"RGGB": (0, 0), "GRBG": (0, 1), "GBRG": (1, 0), "BGGR": (1, 1)}


def layout_of(cfa):
    return {(1, 0, 2, 1): "GRBG", (1, 2, 0, 1): "GBRG", (2, 1, 1, 0): "BGGR"}.get(tuple(cfa), "RGGB")


def gain(balance):
    if not balance:
        return 0.0
    hi, lo = balance
    return hi * lo / 16384


def s16(v):
    return v - 65536 if v >= 32768 else v


def clamp(v, lo, hi):
    return min(hi, max(lo, v))


def black_and_balance(info, mosaic):
    w, h = info["width"], info["height"]
    bits = info["valid"][0]
    mx = (1 << bits) - 1
    pr, pc = RED_AT[layout_of(info["cfa"])]
    rg, bg = gain(info["red_balance"]), gain(info["blue_balance"])
    black = info["black"]
    for y in range(h):
        for x in range(w):
            i = y * w + x
            red_row, red_col = (y & 1) == pr, (x & 1) == pc
            if red_row and red_col:
                mosaic[i] = int(clamp(rg * (mosaic[i] - black[0]), 0.0, float(mx)))
            elif not red_row and not red_col:
                mosaic[i] = int(clamp(bg * (mosaic[i] - black[3]), 0.0, float(mx)))
            else:
                site = 1 if red_row else 2
                mosaic[i] = clamp(mosaic[i] - black[site], 0, mx)


def weighted(m, w, y, x, rp, cp):
    a, b = (rp - y) & 1, (cp - x) & 1
    nr, fr, nc, fc = y + 2 - a, y + 3 * a, x + 2 - b, x + 3 * b
    return (0.5626 * m[nr * w + nc] + 0.1875 * m[nr * w + fc] +
            0.1875 * m[fr * w + nc] + 0.0625 * m[fr * w + fc])


def develop(info, mosaic, curves):
    """Rows of (r, g, b) 16-bit samples as the plug-in's planes hold them."""
    w = info["width"]
    bits = info["valid"][0]
    M = (1 << bits) - 1
    fM = float(M)
    shift = 16 - bits
    pr, pc = RED_AT[layout_of(info["cfa"])]
    rg, bg = gain(info["red_balance"]), gain(info["blue_balance"])
    rb, bb = info["black"][0], info["black"][3]
    m = [s16(v) / 256 for v in info["matrix"]]
    dgain = s16(info["detail_gain"]) / 256
    coring = s16(info["coring"]) / 256
    c = info["chroma"][:5]
    c5 = s16(info["chroma"][5]) / 256
    tone = curves[{0: 2, 2: 0}.get(info["tone"], 1)]
    table = [min(M, curves[3][i << shift] >> shift) for i in range(M + 1)]
    detail = [table[min(v, M)] for v in mosaic]
    passthrough = rg >= 1 and bg >= 1
    hg = clamp(rg * (fM - rb), 0, fM)
    hm = clamp(bg * (fM - bb), 0, fM)
    ht = clamp(1.05 * hg, 0, fM)
    hu = clamp(1.05 * hm, 0, fM)
    green_parity = (pr + pc + 1) & 1
    dlimit = float(1 << bits)
    glimit = 24576.0 / (1 << shift)
    out_shift = shift if bits > 8 else 0
    rows = []
    for y in range(info["out_height"]):
        row = []
        for x in range(info["out_width"]):
            # 1 demosaic
            R = int(clamp(weighted(mosaic, w, y, x, pr, pc), 0, fM))
            G = int(clamp(0.5 * (weighted(mosaic, w, y, x, pr, 1 - pc) +
                                 weighted(mosaic, w, y, x, 1 - pr, pc)), 0, fM))
            B = int(clamp(weighted(mosaic, w, y, x, 1 - pr, 1 - pc), 0, fM))
            # 2 highlights
            if not passthrough:
                lb = int(clamp(min(fM, hu - 12 * (B - hm)), 0, fM))
                lr = int(clamp(min(fM, ht - 12 * (R - hg)), 0, fM))
                R, G, B = min(R, lb), min(G, lb, lr), min(B, lr)
            # 3 matrix
            R, G, B = (int(clamp(m[0] * R + m[1] * G + m[2] * B, 0, fM)),
                       int(clamp(m[3] * R + m[4] * G + m[5] * B, 0, fM)),
                       int(clamp(m[6] * R + m[7] * G + m[8] * B, 0, fM)))
            # 4 tone
            R, G, B = (min(M, tone[R << shift] >> shift), min(M, tone[G << shift] >> shift),
                       min(M, tone[B << shift] >> shift))
            # 5 luminance and colour difference
            Y = clamp(0.299 * R + 0.587 * G + 0.114 * B, 0, fM)
            Cr = max(-fM, 0.5 * R - 0.419 * G - 0.081 * B)
            Cb = max(-fM, 0.5 * B - 0.331 * G - 0.169 * R)
            # 6, 7 detail of the mapped mosaic
            inner = total = 0
            for r in range(4):
                cc = (green_parity - (y + r) - x) & 1
                while cc < 4:
                    v = detail[(y + r) * w + x + cc]
                    total += v
                    if 1 <= r <= 2 and 1 <= cc <= 2:
                        inner += v
                    cc += 2
            D = clamp(0.75 * inner - 0.25 * (total - inner), -dlimit, dlimit)
            # 8 coring and gain
            if D < -coring:
                cored = D + coring
            elif D >= coring:
                cored = D - coring
            else:
                cored = 0.0
            gained = clamp(dgain * cored, -glimit, glimit)
            # 9 chroma control
            mx = float(max(R, G, B))
            e = c[1] - (abs(D) - c[0]) * c[4] * 0.25
            h = c[3] - (max(D, mx) - c[2]) * c5
            k = clamp(min(e, h), 0, fM) / float(1 << bits)
            Y2 = max(0.0, min(Y + gained, fM))
            Cr2 = clamp(k * Cr, -fM, fM)
            Cb2 = clamp(k * Cb, -fM, fM)
            # 10 back to RGB
            r = int(clamp(Y2 + 1.402 * Cr2, 0, fM) + CUT_TOLERANCE)
            g = int(clamp(Y2 - 0.714 * Cr2 - 0.344 * Cb2, 0, fM) + CUT_TOLERANCE)
            b = int(clamp(Y2 + 1.773 * Cb2, 0, fM) + CUT_TOLERANCE)
            row.append((r << out_shift, g << out_shift, b << out_shift))
        rows.append(row)
    return rows


def develop_file(data, curves):
    """The picture as 8-bit RGB bytes, rows top down, and its size."""
    info, mosaic = read_mosaic(data)
    black_and_balance(info, mosaic)
    rows = develop(info, mosaic, curves)
    down = 8 if info["valid"][0] > 8 else 0
    out = bytearray()
    for row in rows:
        for r, g, b in row:
            out += bytes(((r >> down) & 0xFF, (g >> down) & 0xFF, (b >> down) & 0xFF))
    return bytes(out), info["out_width"], info["out_height"]


def main():
    curves = load_curves(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    try:
        rgb, _, _ = develop_file(data, curves)
    except Refused:
        sys.exit(2)
    with open(sys.argv[3], "wb") as f:
        f.write(rgb)


if __name__ == "__main__":
    main()
