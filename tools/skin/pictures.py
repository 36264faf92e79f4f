"""The single pictures of the skin: background tiles, thumbnail overlays,
the about picture and its shape, the search animation, the property tab
and the application icon."""
import math
import struct
import icons
from icons import pen_for
from skinlib import (Sheet, surface, flatten, cut_masked, read_rgba, BG, INK, INK2, ACCENT, ACCENT_HOT,
                     ACCENT_DOWN, ERROR, WHITE, BORDER, FACE_TOP, FACE_BOT, f, rrect, vgrad, hexrgb, mix,
                     lighter, darker, write_bmp8_rle, write_bmp4_rle)

# --- background tiles ---------------------------------------------------------

# Eight calm tints; each tile's texture stays within 2% of its base.
BKG_TYPES = [
    ('F3F4F5', 'plain'),       # the default: window grey
    ('F4F3F0', 'linen'),       # warm paper
    ('F0F3F4', 'dots'),        # cool grey with a fine dot grid
    ('EFF4F3', 'weave'),       # a breath of teal
    ('F2F2F4', 'diagonal'),    # lavender grey
    ('F5F4EE', 'grain'),       # ivory
    ('EEF1F4', 'linen'),       # blue grey
    ('E9ECEE', 'dots'),        # a darker neutral for dim rooms
]


def _noise(x, y, seed):
    """Smooth periodic noise over a 64-pixel tile (sum of a few waves whose
    periods divide the tile), in -1..1."""
    v = 0.0
    waves = [(1, 2, 0.4), (3, 1, 0.3), (2, 5, 0.2), (7, 3, 0.1)]
    for i, (a, b, amp) in enumerate(waves):
        v += amp * math.sin(2 * math.pi * (a * x + b * y) / 64.0 + seed * (i + 1))
    return v


def bkg_tile(base, kind, seed):
    base = hexrgb(base)
    tile = Sheet(64, 64)
    for y in range(64):
        for x in range(64):
            t = 0.006 * _noise(x, y, seed)
            if kind == 'linen':
                t += 0.008 * (((x * 7 + y * 3) % 5 == 0) - ((x * 3 + y * 11) % 7 == 0))
                t += 0.004 * math.sin(2 * math.pi * y / 4.0)
            elif kind == 'dots':
                if x % 8 == 4 and y % 8 == 4:
                    t -= 0.018
            elif kind == 'weave':
                t += 0.006 * (1 if ((x // 4) + (y // 4)) % 2 else -1) * (0.5 + 0.5 * math.sin(math.pi * (x % 4) / 4.0))
            elif kind == 'diagonal':
                if (x + y) % 16 == 0:
                    t -= 0.012
            elif kind == 'grain':
                h = (x * 374761393 + y * 668265263 + seed * 97) & 0xFFFF
                t += 0.01 * ((h / 65535.0) - 0.5)
            t = max(-0.02, min(0.02, t))
            c = tuple(max(0, min(255, int(round(ch * (1 + t))))) for ch in base)
            tile.set(x, y, c)
    return tile


def bkg():
    sh = Sheet(64, 64 * len(BKG_TYPES))
    for i, (base, kind) in enumerate(BKG_TYPES):
        sh.paste(0, 64 * i, bkg_tile(base, kind, i + 1))
    return sh


# --- thumbnail overlays ----------------------------------------------------------

def clef_rows():
    """The sound picture: a note on the white of the thumbnail, 32 x 57,
    as palette indices with its palette."""
    w, h = 32, 57
    s, cr = surface(w, h)
    cr.rectangle(0, 0, w, h)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()
    # a sound wave under a large note
    p = pen_for(32, INK, ACCENT)
    icons.draw(cr, 'linked_sound', 32, p, 0, 4)
    cr.set_line_width(2)
    cr.set_line_cap(1)
    cr.set_source_rgb(*f(ACCENT))
    for i, amp in enumerate((3, 7, 11, 6, 9, 4, 2)):
        x = 6 + i * 3.3
        cr.move_to(x, 47 - amp / 2.0)
        cr.line_to(x, 47 + amp / 2.0)
    cr.stroke()
    return quantize(flatten(s, WHITE), 256)


def quantize(sheet, ncolours):
    """Palette and index rows of a picture with few colours; colours are
    rounded until they fit."""
    step = 1
    while True:
        colours = {}
        rows = []
        for y in range(sheet.h):
            row = []
            for x in range(sheet.w):
                c = tuple(min(255, (v // step) * step + step // 2 if step > 1 else v) for v in sheet.get(x, y))
                if c not in colours:
                    colours[c] = len(colours)
                row.append(colours[c])
            rows.append(row)
        if len(colours) <= ncolours:
            pal = sorted(colours, key=colours.get)
            return pal + [(0, 0, 0)] * (ncolours - len(pal)), rows
        step *= 2


def invalid_media():
    """A picture that cannot be read: a torn photograph with a red mark."""
    w, h = 60, 45
    s, cr = surface(w, h)
    cr.rectangle(0, 0, w, h)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()
    grey = hexrgb('9AA0A5')
    p = pen_for(32, grey, hexrgb('B8BDC1'))
    icons.draw(cr, 'picture', 36, p, 6, 4)
    # a tear across the picture
    cr.move_to(22, 8)
    for i, (x, y) in enumerate([(26, 16), (21, 22), (27, 30), (23, 38)]):
        cr.line_to(x, y)
    cr.set_source_rgb(1, 1, 1)
    cr.set_line_width(3)
    cr.stroke()
    cr.arc(45, 31, 9, 0, 2 * math.pi)
    cr.set_source_rgb(*f(ERROR))
    cr.fill()
    cr.set_source_rgb(1, 1, 1)
    cr.set_line_width(2)
    cr.set_line_cap(1)
    cr.move_to(41.5, 27.5)
    cr.line_to(48.5, 34.5)
    cr.move_to(48.5, 27.5)
    cr.line_to(41.5, 34.5)
    cr.stroke()
    return flatten(s, WHITE)


# --- the aperture, the about picture and its shape -----------------------------------

def aperture(cr, cx, cy, r, blade=ACCENT, disc=(0xF7, 0xF8, 0xF9), ring=BORDER, gap=None):
    """Six teal blades turning around an open hexagon, on a light disc."""
    gap = gap or disc
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source_rgb(*f(disc))
    cr.fill_preserve()
    cr.set_source_rgb(*f(ring))
    cr.set_line_width(max(1.0, r / 24.0))
    cr.stroke()
    R = r * 0.82
    inner = r * 0.30
    shades = [blade, lighter(blade, 0.12), darker(blade, 0.1), lighter(blade, 0.22), darker(blade, 0.18),
              lighter(blade, 0.06)]
    for i in range(6):
        a0 = math.radians(i * 60 - 90)
        a1 = math.radians(i * 60 - 30)
        # a blade: from the inner hexagon corner out along the rim and back
        # along the next blade's edge
        p0 = (cx + inner * math.cos(a0), cy + inner * math.sin(a0))
        p1 = (cx + inner * math.cos(a1), cy + inner * math.sin(a1))
        cr.move_to(*p0)
        cr.line_to(*p1)
        cr.line_to(cx + R * math.cos(a1 + 0.55), cy + R * math.sin(a1 + 0.55))
        cr.arc_negative(cx, cy, R, a1 + 0.55, a0 + 0.15)
        cr.close_path()
        cr.set_source_rgb(*f(shades[i]))
        cr.fill_preserve()
        cr.set_source_rgb(*f(gap))
        cr.set_line_width(max(0.8, r / 30.0))
        cr.stroke()


ABOUT_W, ABOUT_H = 400, 344


def about_shape_inside(x, y):
    r = 10
    cx = min(x + 0.5, ABOUT_W - (x + 0.5))
    cy = min(y + 0.5, ABOUT_H - (y + 0.5))
    if cx >= r or cy >= r:
        return True
    return (r - cx) ** 2 + (r - cy) ** 2 <= r * r


def about():
    w, h = ABOUT_W, ABOUT_H
    s, cr = surface(w, h)
    cr.rectangle(0, 0, w, h)
    cr.set_source(vgrad(0, h, hexrgb('FFFFFF'), hexrgb('EEF1F2')))
    cr.fill()
    # a soft teal band behind the aperture
    g = vgrad(0, 190, hexrgb('0B8E91'), hexrgb('006B6E'))
    cr.rectangle(0, 0, w, 190)
    cr.set_source(g)
    cr.fill()
    for i in range(5):
        cr.arc(w * 0.5, 95, 60 + i * 24, 0, 2 * math.pi)
        cr.set_source_rgba(1, 1, 1, 0.05)
        cr.set_line_width(1)
        cr.stroke()
    aperture(cr, w / 2.0, 95, 62, ACCENT, (0xF7, 0xF8, 0xF9), hexrgb('D6DBDE'))
    cr.select_font_face('DejaVu Sans', 0, 1)
    cr.set_font_size(28)
    name = 'Lumetra Duvuzo'
    ext = cr.text_extents(name)
    cr.move_to((w - ext.width) / 2 - ext.x_bearing, 250)
    cr.set_source_rgb(*f(INK))
    cr.show_text(name)
    cr.rectangle(24, 284, w - 48, 1)
    cr.set_source_rgb(*f(hexrgb('D6DBDE')))
    cr.fill()
    # a thin outline inside the window's shape
    rrect(cr, 0.5, 0.5, w - 1, h - 1, 10)
    cr.set_source_rgb(*f(hexrgb('8A9095')))
    cr.set_line_width(1)
    cr.stroke()
    pic = flatten(s, WHITE)
    # nothing inside the shape may be pure black; outside it is black
    for y in range(h):
        for x in range(w):
            if not about_shape_inside(x, y):
                pic.set(x, y, (0, 0, 0))
    return pic


def about_shape():
    """The 16-colour shape: white inside, black outside."""
    rows = [[1 if about_shape_inside(x, y) else 0 for x in range(ABOUT_W)] for y in range(ABOUT_H)]
    pal = [(0, 0, 0), (255, 255, 255)] + [(0, 0, 0)] * 14
    return pal, rows


# --- the search animation -------------------------------------------------------------

def findprog():
    """Three frames of 204 x 22 (image column, then mask column): a row of
    dots that a teal pulse runs along."""
    w, h = 204, 22
    sh = Sheet(2 * w, 3 * h)
    for frame in range(3):
        s, cr = surface(w, h)
        n = 12
        for i in range(n):
            x = 12 + i * (w - 24) / (n - 1.0)
            d = (i - frame * 4 - 2) % n
            lit = d < 3
            r = 4.5 if d == 1 else (3.8 if lit else 3.0)
            cr.arc(x, h / 2.0, r, 0, 2 * math.pi)
            c = ACCENT if d == 1 else (ACCENT_HOT if lit else hexrgb('C9CED2'))
            cr.set_source_rgb(*f(c))
            cr.fill()
        img, mask = cut_masked(s, BG)
        sh.paste(0, frame * h, img)
        sh.paste(w, frame * h, mask)
    return sh


def proptab():
    w, h = 156, 88
    s, cr = surface(w, h)
    cr.rectangle(0, 0, w, h)
    cr.set_source_rgb(*f(BG))
    cr.fill()
    rrect(cr, 4.5, 24.5, w - 9, h - 29, 6)
    cr.set_source_rgb(1, 1, 1)
    cr.fill_preserve()
    cr.set_source_rgb(*f(BORDER))
    cr.set_line_width(1)
    cr.stroke()
    for i, x in enumerate((8, 60)):
        rrect(cr, x + 0.5, 6.5, 50, 24, 5)
        cr.set_source_rgb(*f((255, 255, 255) if i == 0 else FACE_BOT))
        cr.fill_preserve()
        cr.set_source_rgb(*f(BORDER))
        cr.stroke()
    cr.rectangle(9, 7, 50, 2.5)
    cr.set_source_rgb(*f(ACCENT))
    cr.fill()
    cr.rectangle(9, 24, 50, 2)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()
    icons.draw(cr, 'properties', 16, pen_for(16, INK, ACCENT), 26, 11)
    for i in range(4):
        cr.rectangle(18, 40 + i * 10, 40 + (i % 2) * 50, 2)
        cr.set_source_rgb(*f(hexrgb('D6DBDE')))
        cr.fill()
    return flatten(s, BG)


# --- the application icon ------------------------------------------------------------

def app_icon_image():
    s, cr = surface(32, 32)
    aperture(cr, 16, 16, 15, ACCENT, (0xF7, 0xF8, 0xF9), hexrgb('8A9095'))
    return read_rgba(s)


def write_app_icon(path):
    """An icon group of one 32 x 32 image of 256 colours with its AND mask."""
    px = app_icon_image()
    sheet = Sheet(32, 32)
    opaque = [[px[y][x][3] >= 128 for x in range(32)] for y in range(32)]
    for y in range(32):
        for x in range(32):
            r, g, b, a = px[y][x]
            if opaque[y][x]:
                k = 1 - a / 255.0
                sheet.set(x, y, tuple(min(255, int(v + 255 * k)) for v in (r, g, b)))
    pal, rows = quantize(sheet, 256)
    xor = bytearray()
    for y in range(31, -1, -1):
        xor += bytes(rows[y])
    andm = bytearray()
    for y in range(31, -1, -1):
        bits = 0
        row = bytearray(4)
        for x in range(32):
            if not opaque[y][x]:
                row[x // 8] |= 0x80 >> (x % 8)
        andm += row
        del bits
    info = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 8, 0, len(xor) + len(andm), 0, 0, 256, 0)
    paldata = b''.join(bytes((b, g, r, 0)) for (r, g, b) in pal)
    image = info + paldata + bytes(xor) + bytes(andm)
    head = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 8, len(image), 6 + 16)
    with open(path, 'wb') as fp:
        fp.write(head + entry + image)


def right_arrow():
    """The arrow between the incoming and the existing file of the overwrite
    question, 18 x 30: image and mask bitmaps of their own (black where the
    mask is white)."""
    w, h = 18, 30
    s, cr = surface(w, h)
    cr.move_to(2.5, 10.5)
    cr.line_to(8.5, 10.5)
    cr.line_to(8.5, 4.0)
    cr.line_to(16.5, 15.0)
    cr.line_to(8.5, 26.0)
    cr.line_to(8.5, 19.5)
    cr.line_to(2.5, 19.5)
    cr.close_path()
    cr.set_line_join(1)
    cr.set_source_rgb(*f(ACCENT))
    cr.fill_preserve()
    cr.set_line_width(1)
    cr.set_source_rgb(*f(ACCENT_DOWN))
    cr.stroke()
    return cut_masked(s, BG)
