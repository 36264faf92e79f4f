"""Drawing helpers shared by the skin generator: the palette, sheets of
24-bit pixels, masked cells cut from anti-aliased cairo drawings, and the
BMP writers (24-bit, 8-bit RLE, 4-bit RLE)."""
import math
import struct
import cairo


def hexrgb(h):
    h = h.lstrip('#')
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


# The palette of the light theme, and the dark chrome that carries the
# white texts of menu bars, menus and the active frame caption.
BG = hexrgb('F3F4F5')
FACE_TOP = hexrgb('FAFBFB')
FACE_BOT = hexrgb('ECEEEF')
BORDER = hexrgb('C8C8C8')
BORDER_DARK = hexrgb('969696')
INK = hexrgb('2B2F33')
INK2 = hexrgb('6B7176')
ACCENT = hexrgb('007C7F')
ACCENT_HOT = hexrgb('0A9598')
ACCENT_DOWN = hexrgb('006366')
ACCENT_LIGHT = hexrgb('BFE0E0')
WARN = hexrgb('C7771A')
ERROR = hexrgb('B3362D')
WHITE = (255, 255, 255)
DARKEST = hexrgb('1A1D20')
CHROME = hexrgb('2A3035')
CHROME_HI = hexrgb('3A4248')
CHROME_LINE = hexrgb('20252A')
ON_CHROME = hexrgb('E9EDEF')
ACCENT_ON_CHROME = hexrgb('3CC4C6')


def mix(a, b, t):
    """a blended towards b by t (0 keeps a)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighter(c, t):
    return mix(c, WHITE, t)


def darker(c, t):
    return mix(c, (0, 0, 0), t)


def faded(c, matte, contrast=0.4):
    """A colour at reduced contrast against its background (disabled look)."""
    return mix(matte, c, contrast)


def f(c):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0)


class Sheet:
    """A 24-bit picture held top-down as RGB bytes."""

    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(fill) * (w * h))

    def get(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def fill(self, x, y, w, h, c):
        row = bytes(c) * w
        for yy in range(y, y + h):
            i = (yy * self.w + x) * 3
            self.px[i:i + 3 * w] = row

    def paste(self, x, y, other, sx=0, sy=0, w=None, h=None):
        w = other.w if w is None else w
        h = other.h if h is None else h
        for yy in range(h):
            si = ((sy + yy) * other.w + sx) * 3
            di = ((y + yy) * self.w + x) * 3
            self.px[di:di + 3 * w] = other.px[si:si + 3 * w]

    def save_bmp24(self, path):
        write_bmp24(path, self.w, self.h, self.px)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def read_rgba(s):
    """The straight (not premultiplied) RGBA pixels of a cairo surface."""
    s.flush()
    w, h, stride = s.get_width(), s.get_height(), s.get_stride()
    data = bytes(s.get_data())
    out = []
    for y in range(h):
        row = []
        for x in range(w):
            b, g, r, a = data[y * stride + 4 * x:y * stride + 4 * x + 4]
            row.append((r, g, b, a))
        out.append(row)
    return out


def flatten(s, matte):
    """A cairo drawing composited over a solid colour, as a Sheet."""
    w, h = s.get_width(), s.get_height()
    out = Sheet(w, h)
    for y, row in enumerate(read_rgba(s)):
        for x, (r, g, b, a) in enumerate(row):
            # cairo keeps premultiplied colour
            k = 1 - a / 255.0
            out.set(x, y, (min(255, int(r + matte[0] * k + 0.5)),
                           min(255, int(g + matte[1] * k + 0.5)),
                           min(255, int(b + matte[2] * k + 0.5))))
    return out


def cut_masked(s, matte, threshold=0.35):
    """Image and mask Sheets of a drawing: pixels at least `threshold`
    covered are opaque (black in the mask) and take their colour over the
    matte; the rest are transparent (white mask, black image)."""
    w, h = s.get_width(), s.get_height()
    img, mask = Sheet(w, h), Sheet(w, h, WHITE)
    lim = threshold * 255
    for y, row in enumerate(read_rgba(s)):
        for x, (r, g, b, a) in enumerate(row):
            if a >= lim:
                k = 1 - a / 255.0
                img.set(x, y, (min(255, int(r + matte[0] * k + 0.5)),
                               min(255, int(g + matte[1] * k + 0.5)),
                               min(255, int(b + matte[2] * k + 0.5))))
                mask.set(x, y, (0, 0, 0))
    return img, mask


def cut_union(surfaces, matte, threshold=0.35):
    """Images of several drawings that share one mask: the mask is the
    union of their shapes, and every image is opaque wherever it is."""
    w, h = surfaces[0].get_width(), surfaces[0].get_height()
    pixels = [read_rgba(s) for s in surfaces]
    lim = threshold * 255
    mask = Sheet(w, h, WHITE)
    opaque = [[any(p[y][x][3] >= lim for p in pixels) for x in range(w)] for y in range(h)]
    images = []
    for s in surfaces:
        flat = flatten(s, matte)
        img = Sheet(w, h)
        for y in range(h):
            for x in range(w):
                if opaque[y][x]:
                    img.set(x, y, flat.get(x, y))
                    mask.set(x, y, (0, 0, 0))
        images.append(img)
    return images, mask


def opaque_of(mask):
    return [[mask.get(x, y) == (0, 0, 0) for x in range(mask.w)] for y in range(mask.h)]


# --- cairo shape helpers -------------------------------------------------

def rrect(cr, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def vgrad(y0, y1, c0, c1):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, *f(c0))
    g.add_color_stop_rgb(1, *f(c1))
    return g


def face(cr, shape, radius, top, bottom, line, gy0=0, gy1=None):
    """A rounded face: a vertical gradient from top to bottom colour
    (between rows gy0 and gy1, the shape's own height by default) inside a
    one-pixel border line."""
    x, y, w, h = shape
    rrect(cr, x, y, w, h, radius)
    cr.set_source(vgrad(gy0, y + h if gy1 is None else gy1, top, bottom))
    cr.fill_preserve()
    cr.set_source_rgb(*f(line))
    cr.set_line_width(1)
    cr.stroke()


def fill_rgb(cr, c):
    cr.set_source_rgb(*f(c))
    cr.fill()


def stroke_rgb(cr, c, w=1.0):
    cr.set_source_rgb(*f(c))
    cr.set_line_width(w)
    cr.stroke()


# --- BMP writers ---------------------------------------------------------

def _bmp(path, w, h, bpp, palette, data, compression):
    pal = b''.join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    off = 14 + 40 + len(pal)
    hdr = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, compression, len(data),
                       2835, 2835, len(palette), 0)
    with open(path, 'wb') as fp:
        fp.write(hdr + info + pal + data)


def write_bmp24(path, w, h, rgb):
    stride = (w * 3 + 3) & ~3
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = rgb[y * w * 3:(y + 1) * w * 3]
        line = bytearray(3 * w)
        line[0::3] = row[2::3]
        line[1::3] = row[1::3]
        line[2::3] = row[0::3]
        out += line + bytes(stride - 3 * w)
    _bmp(path, w, h, 24, [], bytes(out), 0)


def _rle_row(idx, pack):
    """One row as encoded runs (count, value) and an end-of-line."""
    out = bytearray()
    i, n = 0, len(idx)
    limit = 255 if pack is None else 254
    while i < n:
        j = i
        while j < n and j - i < limit and idx[j] == idx[i]:
            j += 1
        out += bytes((j - i, idx[i] if pack is None else pack(idx[i])))
        i = j
    return out + b'\x00\x00'


def _write_rle(path, w, h, bpp, compression, palette, rows, pack):
    data = bytearray()
    for y in range(h - 1, -1, -1):
        data += _rle_row(rows[y], pack)
    data[-2:] = b'\x00\x01'          # the last end-of-line becomes end-of-bitmap
    _bmp(path, w, h, bpp, palette, bytes(data), compression)


def write_bmp8_rle(path, w, h, palette, rows):
    """rows: top-down lists of palette indices."""
    _write_rle(path, w, h, 8, 1, palette, rows, None)


def write_bmp4_rle(path, w, h, palette, rows):
    _write_rle(path, w, h, 4, 2, palette, rows, lambda v: (v << 4) | v)
