"""The icon set: each icon is drawn as vectors on a 24-unit grid with round
caps and joins, in one ink colour plus the accent on the part that shows the
command's object. The same drawing serves every cell size."""
import math
from skinlib import f, rrect


class Pen:
    """Colours and stroke width (in grid units) for one rendering."""

    def __init__(self, ink, accent, width, paper=(255, 255, 255)):
        self.ink, self.accent, self.width, self.paper = ink, accent, width, paper


def _stroke(cr, p, c=None, w=1.0):
    cr.set_source_rgb(*f(c or p.ink))
    cr.set_line_width(p.width * w)
    cr.set_line_cap(1)    # round
    cr.set_line_join(1)
    cr.stroke()


def _fill(cr, c):
    cr.set_source_rgb(*f(c))
    cr.fill()


def line(cr, p, pts, c=None, w=1.0, close=False):
    cr.move_to(*pts[0])
    for q in pts[1:]:
        cr.line_to(*q)
    if close:
        cr.close_path()
    _stroke(cr, p, c, w)


def poly_fill(cr, pts, c):
    cr.move_to(*pts[0])
    for q in pts[1:]:
        cr.line_to(*q)
    cr.close_path()
    _fill(cr, c)


def box(cr, p, x, y, w, h, r=1.5, c=None, fill=None, sw=1.0):
    rrect(cr, x, y, w, h, r)
    if fill is not None:
        cr.set_source_rgb(*f(fill))
        cr.fill_preserve()
    _stroke(cr, p, c, sw)


def circle(cr, p, x, y, r, c=None, fill=None, sw=1.0):
    cr.new_sub_path()
    cr.arc(x, y, r, 0, 2 * math.pi)
    if fill is not None:
        cr.set_source_rgb(*f(fill))
        if c is False:
            cr.fill()
            return
        cr.fill_preserve()
    _stroke(cr, p, c, sw)


def dot(cr, x, y, r, c):
    cr.new_sub_path()
    cr.arc(x, y, r, 0, 2 * math.pi)
    _fill(cr, c)


def arc(cr, p, x, y, r, a0, a1, c=None, neg=False, w=1.0):
    cr.new_sub_path()
    (cr.arc_negative if neg else cr.arc)(x, y, r, math.radians(a0), math.radians(a1))
    _stroke(cr, p, c, w)


def head(cr, p, x, y, ang, c=None, size=3.2):
    """An arrow head (open chevron) at (x, y) pointing at angle ang (degrees)."""
    a = math.radians(ang)
    pts = []
    for d in (150, -150):
        b = a + math.radians(d)
        pts.append((x + size * math.cos(b), y + size * math.sin(b)))
    line(cr, p, [pts[0], (x, y), pts[1]], c)


def arrow(cr, p, x0, y0, x1, y1, c=None):
    line(cr, p, [(x0, y0), (x1, y1)], c)
    head(cr, p, x1, y1, math.degrees(math.atan2(y1 - y0, x1 - x0)), c)


def text(cr, p, s, x, y, size, c=None, bold=True):
    cr.select_font_face('DejaVu Sans', 0, 1 if bold else 0)
    cr.set_font_size(size)
    ext = cr.text_extents(s)
    cr.move_to(x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing)
    cr.set_source_rgb(*f(c or p.ink))
    cr.show_text(s)


# --- building blocks ------------------------------------------------------

def picture(cr, p, x, y, w, h, acc=True):
    """A framed photograph: frame, sun and a mountain."""
    box(cr, p, x, y, w, h, 1.5)
    line(cr, p, [(x + 1.5, y + h - 2), (x + w * 0.38, y + h * 0.5), (x + w * 0.62, y + h * 0.75),
                 (x + w * 0.75, y + h * 0.6), (x + w - 1.5, y + h - 2.5)], p.accent if acc else None)
    circle(cr, p, x + w * 0.72, y + h * 0.3, max(1.0, min(w, h) * 0.1))


def page(cr, p, x, y, w, h, fold=3.5):
    line(cr, p, [(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], close=True)
    line(cr, p, [(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)])


def folder(cr, p, x, y, w, h, open_=False, c=None):
    t = 3.0
    line(cr, p, [(x, y + h), (x, y), (x + w * 0.38, y), (x + w * 0.5, y + t), (x + w, y + t),
                 (x + w, y + h)], c, close=True)
    if open_:
        line(cr, p, [(x, y + h), (x + 3, y + 7), (x + w + 2, y + 7), (x + w - 1, y + h)], c or p.accent)
    else:
        line(cr, p, [(x, y + 6.5), (x + w, y + 6.5)], c)


def album(cr, p, x=4, y=3, w=16, h=18, open_=False):
    """Stacked frames: two offset frames behind a photograph."""
    line(cr, p, [(x + 4, y), (x + w, y), (x + w, y + h - 4)], p.ink)
    line(cr, p, [(x + 2, y + 2), (x + w - 2, y + 2), (x + w - 2, y + h - 2)], p.ink)
    picture(cr, p, x, y + 4, w - 4, h - 4, acc=True)
    if open_:
        dot(cr, x + w - 1, y + h - 1, 2.6, p.accent)


def camera(cr, p, x=2, y=5, w=20, h=14):
    box(cr, p, x, y + 2.5, w, h - 2.5, 2)
    line(cr, p, [(x + 5, y + 2.5), (x + 7, y), (x + 12, y), (x + 14, y + 2.5)])
    circle(cr, p, x + w / 2, y + 2.5 + (h - 2.5) / 2, 4.2, p.accent)
    dot(cr, x + w - 3, y + 5, 0.9, p.ink)


def card(cr, p, x=6, y=3, w=12, h=18):
    line(cr, p, [(x, y), (x + w - 4, y), (x + w, y + 4), (x + w, y + h), (x, y + h)], close=True)
    for i in range(3):
        line(cr, p, [(x + 2.5 + i * 2.8, y + 2.5), (x + 2.5 + i * 2.8, y + 5.5)], p.accent)


def magnifier(cr, p, x=10, y=10, r=6):
    circle(cr, p, x, y, r)
    line(cr, p, [(x + r * 0.72, y + r * 0.72), (x + r * 1.6, y + r * 1.6)], w=1.6)


def envelope(cr, p, x=3, y=6, w=18, h=12):
    box(cr, p, x, y, w, h, 1.5)
    line(cr, p, [(x + 0.8, y + 1), (x + w / 2, y + h * 0.55), (x + w - 0.8, y + 1)], p.accent)


def globe(cr, p, x=12, y=12, r=8.5):
    circle(cr, p, x, y, r)
    cr.save()
    cr.translate(x, y)
    cr.scale(0.45, 1)
    cr.new_sub_path()
    cr.arc(0, 0, r, 0, 2 * math.pi)
    cr.restore()
    _stroke(cr, p, p.accent)
    line(cr, p, [(x - r, y), (x + r, y)], p.accent)
    line(cr, p, [(x - r * 0.85, y - r * 0.45), (x + r * 0.85, y - r * 0.45)])
    line(cr, p, [(x - r * 0.85, y + r * 0.45), (x + r * 0.85, y + r * 0.45)])


def film(cr, p, x=3, y=5, w=18, h=14, acc=False):
    box(cr, p, x, y, w, h, 1.5)
    line(cr, p, [(x + 3.5, y), (x + 3.5, y + h)])
    line(cr, p, [(x + w - 3.5, y), (x + w - 3.5, y + h)])
    for i in range(3):
        yy = y + 2.5 + i * (h - 5) / 2
        dot(cr, x + 1.75, yy, 0.7, p.ink)
        dot(cr, x + w - 1.75, yy, 0.7, p.ink)
    if acc:
        poly_fill(cr, [(x + w / 2 - 2.2, y + h / 2 - 3), (x + w / 2 + 3, y + h / 2), (x + w / 2 - 2.2, y + h / 2 + 3)], p.accent)


def play_tri(cr, p, x=12, y=12, s=6, c=None, filled=True):
    pts = [(x - s * 0.6, y - s), (x + s * 0.9, y), (x - s * 0.6, y + s)]
    if filled:
        poly_fill(cr, pts, c or p.accent)
    else:
        line(cr, p, pts, c, close=True)


def printer(cr, p, x=3, y=4):
    line(cr, p, [(x + 4, y + 5), (x + 4, y), (x + 14, y), (x + 14, y + 5)])
    box(cr, p, x, y + 5, 18, 9, 2)
    line(cr, p, [(x + 4, y + 11), (x + 4, y + 17), (x + 14, y + 17), (x + 14, y + 11)], p.accent, close=True)
    dot(cr, x + 15, y + 8, 0.9, p.accent)


def speaker(cr, p, x=4, y=12, waves=2, c=None):
    line(cr, p, [(x, y - 3), (x + 3, y - 3), (x + 7, y - 7), (x + 7, y + 7), (x + 3, y + 3), (x, y + 3)], c, close=True)
    for i in range(waves):
        arc(cr, p, x + 7, y, 4 + 3.5 * i, -45, 45, p.accent)


def note(cr, p, x=8, y=5):
    line(cr, p, [(x + 3, y + 13), (x + 3, y), (x + 10, y + 2), (x + 10, y + 11)])
    circle(cr, p, x + 1, y + 13.5, 2.2, fill=p.accent, c=False)
    circle(cr, p, x + 8, y + 11.5, 2.2, fill=p.accent, c=False)


def pencil(cr, p, x0=5, y0=19, x1=19, y1=5, c=None):
    a = math.atan2(y1 - y0, x1 - x0)
    n = (-math.sin(a) * 2.2, math.cos(a) * 2.2)
    L = math.hypot(x1 - x0, y1 - y0)
    t = (math.cos(a) * 4, math.sin(a) * 4)
    pts = [(x0, y0), (x0 + t[0] + n[0], y0 + t[1] + n[1]), (x1 + n[0], y1 + n[1]),
           (x1 - n[0], y1 - n[1]), (x0 + t[0] - n[0], y0 + t[1] - n[1])]
    line(cr, p, pts, c or p.accent, close=True)
    e = (x1 - math.cos(a) * 3, y1 - math.sin(a) * 3)
    line(cr, p, [(e[0] + n[0], e[1] + n[1]), (e[0] - n[0], e[1] - n[1])], c or p.accent)


def gear(cr, p, x=12, y=12, teeth=8, r0=6.2, r1=8.8, hole=2.8):
    pts = []
    step = 360.0 / teeth
    for i in range(teeth):
        a = i * step
        for d, r in ((-step * 0.32, r0), (-step * 0.18, r1), (step * 0.18, r1), (step * 0.32, r0)):
            t = math.radians(a + d)
            pts.append((x + r * math.cos(t), y + r * math.sin(t)))
    line(cr, p, pts, close=True)
    circle(cr, p, x, y, hole, p.accent)


def disk(cr, p, x=4, y=4, s=16):
    line(cr, p, [(x, y), (x + s - 3, y), (x + s, y + 3), (x + s, y + s), (x, y + s)], close=True)
    line(cr, p, [(x + 4, y), (x + 4, y + 5), (x + s - 5, y + 5), (x + s - 5, y)])
    box(cr, p, x + 3.5, y + 9, s - 7, s - 9, 0.5, p.accent)


def trash(cr, p, x=5, y=4):
    line(cr, p, [(x, y + 3), (x + 14, y + 3)])
    line(cr, p, [(x + 5, y + 3), (x + 5, y), (x + 9, y), (x + 9, y + 3)])
    line(cr, p, [(x + 1.5, y + 3), (x + 2.5, y + 17), (x + 11.5, y + 17), (x + 12.5, y + 3)])
    line(cr, p, [(x + 5.5, y + 7), (x + 5.5, y + 14)], p.accent)
    line(cr, p, [(x + 8.5, y + 7), (x + 8.5, y + 14)], p.accent)


def sheets(cr, p, x=4, y=3, acc=True):
    line(cr, p, [(x, y + 13), (x, y), (x + 10, y)])
    box(cr, p, x + 4, y + 4, 11, 14, 1.2, p.accent if acc else None)


def clipboard(cr, p, x=5, y=4):
    box(cr, p, x, y + 1, 14, 17, 1.5)
    box(cr, p, x + 4, y - 0.5, 6, 3.5, 1, p.accent)
    line(cr, p, [(x + 3.5, y + 8), (x + 10.5, y + 8)])
    line(cr, p, [(x + 3.5, y + 12), (x + 8.5, y + 12)])


def scissors(cr, p, x=12, y=12):
    circle(cr, p, x - 4.5, y + 6, 2.6, p.accent)
    circle(cr, p, x + 4.5, y + 6, 2.6, p.accent)
    line(cr, p, [(x - 3, y + 3.8), (x + 5, y - 8)])
    line(cr, p, [(x + 3, y + 3.8), (x - 5, y - 8)])


def curved_arrow(cr, p, cw=True, x=12, y=13, r=7, sweep=270, start=None, c=None):
    c = c or p.accent
    if cw:
        a0 = -200 if start is None else start
        a1 = a0 + sweep
        arc(cr, p, x, y, r, a0, a1, c)
        a = math.radians(a1)
        head(cr, p, x + r * math.cos(a), y + r * math.sin(a), a1 + 90, c)
    else:
        a0 = 20 if start is None else start
        a1 = a0 - sweep
        arc(cr, p, x, y, r, a0, a1, c, neg=True)
        a = math.radians(a1)
        head(cr, p, x + r * math.cos(a), y + r * math.sin(a), a1 - 90, c)


def calendar(cr, p, x=3, y=4, w=18, h=17, open_=False):
    box(cr, p, x, y + 1, w, h - 1, 1.5)
    line(cr, p, [(x, y + 6), (x + w, y + 6)])
    line(cr, p, [(x + 5, y - 1), (x + 5, y + 3)])
    line(cr, p, [(x + w - 5, y - 1), (x + w - 5, y + 3)])
    for r in range(2):
        for k in range(3):
            dot(cr, x + 4.5 + k * 4.5, y + 10 + r * 4, 1.0, p.ink)
    dot(cr, x + 13.5, y + 14, 1.4, p.accent)
    if open_:
        line(cr, p, [(x + 2, y + 6), (x + 2, y + 3), (x + w - 2, y + 3), (x + w - 2, y + 6)], p.accent)


def monitor(cr, p, x=3, y=4, w=18, h=12):
    box(cr, p, x, y, w, h, 1.5)
    line(cr, p, [(x + w / 2, y + h), (x + w / 2, y + h + 3)])
    line(cr, p, [(x + w / 2 - 4, y + h + 3.5), (x + w / 2 + 4, y + h + 3.5)])


def person(cr, p, x=12, y=8):
    circle(cr, p, x, y, 3.5)
    arc(cr, p, x, y + 12, 7, 180, 360, p.accent)


def letter_box(cr, p, ch):
    box(cr, p, 3.5, 3.5, 17, 17, 3)
    text(cr, p, ch, 12, 12, 11, p.accent)


def dashed_rect(cr, p, x, y, w, h, c=None):
    cr.set_dash([2.2, 2.0])
    rrect(cr, x, y, w, h, 0.5)
    _stroke(cr, p, c)
    cr.set_dash([])


def spark(cr, p, x, y, s, c):
    line(cr, p, [(x - s, y), (x + s, y)], c)
    line(cr, p, [(x, y - s), (x, y + s)], c)


def sun(cr, p, x=12, y=12, r=3.6, rays=7.5, c=None):
    circle(cr, p, x, y, r, c)
    for i in range(8):
        a = math.radians(i * 45)
        line(cr, p, [(x + (r + 2) * math.cos(a), y + (r + 2) * math.sin(a)),
                     (x + rays * math.cos(a), y + rays * math.sin(a))], c)


def stack_frames(cr, p):
    album(cr, p)


def plus(cr, p, x, y, s, c=None):
    line(cr, p, [(x - s, y), (x + s, y)], c or p.accent, 1.2)
    line(cr, p, [(x, y - s), (x, y + s)], c or p.accent, 1.2)


def badge_plus(cr, p, x=18, y=18):
    dot(cr, x, y, 4.6, p.paper)
    plus(cr, p, x, y, 3)


def minus(cr, p, x, y, s, c=None):
    line(cr, p, [(x - s, y), (x + s, y)], c or p.accent, 1.2)


def cross(cr, p, x, y, s, c=None, w=1.2):
    line(cr, p, [(x - s, y - s), (x + s, y + s)], c, w)
    line(cr, p, [(x - s, y + s), (x + s, y - s)], c, w)


# --- the icons by name ----------------------------------------------------

def _wide(cr, p):
    box(cr, p, 1.5, 7, 21, 10, 1.5)
    line(cr, p, [(2.5, 15.5), (7, 11), (10, 13.5), (14, 9.5), (21.5, 15)], p.accent)


ICONS = {}


def icon(name):
    def reg(fn):
        ICONS[name] = fn
        return fn
    return reg


@icon('blank')
def _(cr, p): pass


@icon('picture')
def _(cr, p): picture(cr, p, 3, 5, 18, 14)


@icon('edit')
def _(cr, p): pencil(cr, p)


@icon('rename')
def _(cr, p):
    box(cr, p, 2.5, 8, 14, 8, 1)
    line(cr, p, [(5.5, 12), (10, 12)])
    pencil(cr, p, 11, 20, 21, 4)


@icon('rename_all')
def _(cr, p):
    box(cr, p, 2.5, 4, 13, 6, 1)
    box(cr, p, 2.5, 13, 13, 6, 1)
    pencil(cr, p, 12, 21, 21.5, 5)


@icon('copy')
def _(cr, p): sheets(cr, p)


@icon('copy_image')
def _(cr, p):
    line(cr, p, [(3, 15), (3, 3), (14, 3)])
    picture(cr, p, 6.5, 7, 14.5, 12)


@icon('paste')
def _(cr, p): clipboard(cr, p)


@icon('cut')
def _(cr, p): scissors(cr, p)


@icon('delete')
def _(cr, p): trash(cr, p)


@icon('undo')
def _(cr, p):
    line(cr, p, [(6, 9), (15, 9)], None)
    arc(cr, p, 15, 13.5, 4.5, -90, 90)
    line(cr, p, [(15, 18), (8, 18)])
    head(cr, p, 5, 9, 180, p.accent, 4)
    line(cr, p, [(5, 9), (8.5, 9)], p.accent)


@icon('redo')
def _(cr, p):
    line(cr, p, [(18, 9), (9, 9)])
    arc(cr, p, 9, 13.5, 4.5, 90, 270)
    line(cr, p, [(9, 18), (16, 18)])
    head(cr, p, 19, 9, 0, p.accent, 4)
    line(cr, p, [(19, 9), (15.5, 9)], p.accent)


@icon('zoom_in')
def _(cr, p):
    magnifier(cr, p)
    plus(cr, p, 10, 10, 3)


@icon('zoom_out')
def _(cr, p):
    magnifier(cr, p)
    minus(cr, p, 10, 10, 3)


@icon('find')
def _(cr, p):
    magnifier(cr, p)
    arc(cr, p, 10, 10, 3.5, 190, 260, p.accent)


@icon('fit')
def _(cr, p):
    box(cr, p, 3, 3, 18, 18, 2)
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        arrow(cr, p, 12 + sx * 2, 12 + sy * 2, 12 + sx * 5.5, 12 + sy * 5.5, p.accent)


@icon('actual')
def _(cr, p):
    box(cr, p, 3, 5, 18, 14, 2)
    text(cr, p, '1:1', 12, 12, 8.5, p.accent)


@icon('hand')
def _(cr, p):
    line(cr, p, [(8, 13), (8, 5.5)])
    line(cr, p, [(11, 12), (11, 4)])
    line(cr, p, [(14, 12), (14, 5)])
    line(cr, p, [(17, 13), (17, 7.5)])
    line(cr, p, [(8, 13), (8, 15), (5.5, 12.5), (4.5, 13.5), (9, 20), (15, 20), (17, 17), (17, 13)])


@icon('select_rect')
def _(cr, p): dashed_rect(cr, p, 4, 6, 16, 12, p.accent)


@icon('select_circle')
def _(cr, p):
    cr.set_dash([2.2, 2.0])
    cr.save()
    cr.translate(12, 12)
    cr.scale(1.0, 0.78)
    cr.new_sub_path()
    cr.arc(0, 0, 8.5, 0, 2 * math.pi)
    cr.restore()
    _stroke(cr, p, p.accent)
    cr.set_dash([])


@icon('select_polygon')
def _(cr, p):
    pts = [(4, 9), (12, 4), (20, 10), (17, 20), (7, 18)]
    cr.set_dash([2.2, 2.0])
    line(cr, p, pts, p.accent, close=True)
    cr.set_dash([])
    for q in pts:
        dot(cr, q[0], q[1], 1.3, p.ink)


@icon('lasso')
def _(cr, p):
    cr.set_dash([2.2, 2.0])
    cr.save()
    cr.translate(12.5, 9.5)
    cr.scale(1.0, 0.62)
    cr.new_sub_path()
    cr.arc(0, 0, 8, 0, 2 * math.pi)
    cr.restore()
    _stroke(cr, p, p.accent)
    cr.set_dash([])
    line(cr, p, [(7, 13), (6, 17), (8.5, 20.5)])


@icon('rotate_cw')
def _(cr, p):
    box(cr, p, 7, 8, 10, 10, 1)
    curved_arrow(cr, p, True, 12, 13, 8.5, 200, -200)


@icon('rotate_ccw')
def _(cr, p):
    box(cr, p, 7, 8, 10, 10, 1)
    curved_arrow(cr, p, False, 12, 13, 8.5, 200, 20)


@icon('rotate_180')
def _(cr, p):
    box(cr, p, 8, 8, 8, 8, 1)
    curved_arrow(cr, p, True, 12, 12, 8.5, 300, -240)


@icon('rotate')
def _(cr, p):
    picture(cr, p, 6, 8, 12, 10)
    curved_arrow(cr, p, True, 12, 13, 9, 150, -170)


@icon('flip_v')
def _(cr, p):
    poly_fill(cr, [(5, 10), (19, 10), (12, 3.5)], p.accent)
    line(cr, p, [(5, 14), (19, 14), (12, 20.5)], close=True)
    line(cr, p, [(2, 12), (22, 12)], w=0.8)


@icon('flip_h')
def _(cr, p):
    poly_fill(cr, [(10, 5), (10, 19), (3.5, 12)], p.accent)
    line(cr, p, [(14, 5), (14, 19), (20.5, 12)], close=True)
    line(cr, p, [(12, 2), (12, 22)], w=0.8)


@icon('resize')
def _(cr, p):
    box(cr, p, 3, 9, 12, 12, 1)
    line(cr, p, [(9, 3), (21, 3), (21, 15)], p.ink)
    arrow(cr, p, 11, 13, 18, 6, p.accent)


@icon('crop')
def _(cr, p):
    line(cr, p, [(7, 2), (7, 17), (22, 17)])
    line(cr, p, [(2, 7), (17, 7), (17, 22)])
    poly_fill(cr, [(8.5, 8.5), (15.5, 8.5), (15.5, 15.5), (8.5, 15.5)], p.accent)


@icon('warp')
def _(cr, p):
    for i in range(4):
        t = 3 + i * 6
        cr.move_to(3, t)
        cr.curve_to(9, t + 3, 15, t - 3, 21, t)
        _stroke(cr, p, p.accent if i in (1, 2) else None)
    line(cr, p, [(3, 3), (3, 21)])
    line(cr, p, [(21, 3), (21, 21)])


@icon('text')
def _(cr, p):
    line(cr, p, [(5, 7), (5, 4), (19, 4), (19, 7)])
    line(cr, p, [(12, 4), (12, 20)], p.accent, 1.3)
    line(cr, p, [(9, 20), (15, 20)])


@icon('overlay')
def _(cr, p):
    picture(cr, p, 2.5, 6, 14, 12, acc=False)
    box(cr, p, 11, 3, 10.5, 10.5, 5.25, p.accent, fill=p.paper)
    dot(cr, 16.25, 8.25, 2, p.accent)


@icon('stamp')
def _(cr, p):
    cr.set_dash([1.5, 1.5])
    box(cr, p, 4, 3, 16, 18, 0.5)
    cr.set_dash([])
    picture(cr, p, 7, 6.5, 10, 10)


@icon('frame')
def _(cr, p):
    box(cr, p, 3, 3, 18, 18, 1)
    box(cr, p, 6.5, 6.5, 11, 11, 0.5, p.accent)


@icon('background')
def _(cr, p):
    box(cr, p, 3, 3, 18, 18, 2)
    for a, b in (((4, 15), (15, 4)), ((4, 20.5), (20.5, 4)), ((9, 20.5), (20.5, 9))):
        line(cr, p, [a, b], p.accent, 0.8)


@icon('brightness')
def _(cr, p):
    sun(cr, p)
    dot(cr, 12, 12, 2.2, p.accent)


@icon('contrast')
def _(cr, p):
    circle(cr, p, 12, 12, 8)
    cr.new_sub_path()
    cr.arc(12, 12, 8, math.radians(-90), math.radians(90))
    cr.close_path()
    _fill(cr, p.accent)


@icon('gamma')
def _(cr, p):
    box(cr, p, 3, 3, 18, 18, 1.5)
    cr.move_to(5, 19)
    cr.curve_to(7, 9, 12, 6, 19, 5)
    _stroke(cr, p, p.accent)


@icon('color_balance')
def _(cr, p):
    circle(cr, p, 12, 8.5, 5)
    circle(cr, p, 8.5, 14.5, 5, p.accent)
    circle(cr, p, 15.5, 14.5, 5)


@icon('saturation')
def _(cr, p):
    cr.move_to(12, 3)
    cr.curve_to(17, 10, 19, 13, 19, 15)
    cr.arc(12, 15, 7, 0, math.pi)
    cr.curve_to(5, 13, 7, 10, 12, 3)
    cr.close_path()
    _stroke(cr, p)
    cr.move_to(7.5, 15)
    cr.arc_negative(12, 15, 4.5, math.pi, 0)
    cr.close_path()
    _fill(cr, p.accent)


@icon('sharpness')
def _(cr, p):
    line(cr, p, [(12, 3), (20, 20), (4, 20)], close=True)
    line(cr, p, [(12, 9), (16, 17), (8, 17)], p.accent, close=True)


@icon('blur')
def _(cr, p):
    for i, r in enumerate((8, 5.5, 3)):
        if i == 0:
            cr.set_dash([1.6, 1.8])
        circle(cr, p, 12, 12, r, p.accent if i == 2 else None)
        cr.set_dash([])


@icon('monochrome')
def _(cr, p):
    box(cr, p, 3, 5, 18, 14, 1.5)
    poly_fill(cr, [(3.5, 5.5), (20.5, 5.5), (3.5, 18.5)], p.ink)


@icon('sepia')
def _(cr, p):
    picture(cr, p, 3, 5, 18, 14, acc=False)
    poly_fill(cr, [(12, 19), (21, 19), (21, 10)], (0xA8, 0x7A, 0x4C))


@icon('sepia_movie')
def _(cr, p):
    film(cr, p)
    poly_fill(cr, [(8, 16), (16, 16), (16, 8)], (0xA8, 0x7A, 0x4C))


@icon('autofix')
def _(cr, p):
    line(cr, p, [(4, 20), (15, 9)], w=1.4)
    spark(cr, p, 17, 6, 3, p.accent)
    spark(cr, p, 8, 5, 1.8, p.accent)
    spark(cr, p, 20, 14, 1.8, p.accent)


@icon('auto_contrast')
def _(cr, p):
    ICONS['contrast'](cr, p)
    spark(cr, p, 19.5, 4.5, 2.5, p.accent)


@icon('mail')
def _(cr, p): envelope(cr, p)


@icon('mail_send')
def _(cr, p):
    envelope(cr, p, 2, 7, 15, 11)
    arrow(cr, p, 14, 5, 21, 5, p.accent)


@icon('web')
def _(cr, p): globe(cr, p)


@icon('web_site')
def _(cr, p):
    globe(cr, p, 11, 11, 7.5)
    arrow(cr, p, 15, 20, 21.5, 20, p.accent)


@icon('slideshow')
def _(cr, p):
    box(cr, p, 3, 4, 18, 13, 1.5)
    line(cr, p, [(12, 17), (12, 20)])
    line(cr, p, [(8, 21), (16, 21)])
    play_tri(cr, p, 12.5, 10.5, 3.6)


@icon('movie')
def _(cr, p): film(cr, p, acc=True)


@icon('panorama')
def _(cr, p): _wide(cr, p)


@icon('panorama_free')
def _(cr, p):
    box(cr, p, 2, 5, 10, 9, 1)
    box(cr, p, 8, 8, 10, 9, 1, p.accent)
    box(cr, p, 13, 11, 9, 8, 1)


@icon('panorama_auto')
def _(cr, p):
    _wide(cr, p)
    spark(cr, p, 19, 4, 2.3, p.accent)


@icon('wallpaper')
def _(cr, p):
    monitor(cr, p)
    line(cr, p, [(4.5, 14.5), (9, 9.5), (12, 12), (15, 9), (19.5, 14)], p.accent)


@icon('screensaver')
def _(cr, p):
    monitor(cr, p)
    cr.new_sub_path()
    cr.arc(12, 10, 3.6, math.radians(-60), math.radians(200))
    cr.arc_negative(13.8, 8.4, 3.0, math.radians(200), math.radians(-60))
    cr.close_path()
    _fill(cr, p.accent)


@icon('fullscreen')
def _(cr, p):
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        x, y = 12 + sx * 8.5, 12 + sy * 8.5
        line(cr, p, [(x, y - sy * 4.5), (x, y), (x - sx * 4.5, y)], p.accent)
    box(cr, p, 7.5, 8.5, 9, 7, 1)


@icon('print')
def _(cr, p): printer(cr, p)


@icon('print_photo')
def _(cr, p):
    line(cr, p, [(7, 9), (7, 3), (17, 3), (17, 9)])
    box(cr, p, 3, 9, 18, 8, 2)
    picture(cr, p, 7, 13, 10, 8.5)


@icon('print_index')
def _(cr, p):
    page(cr, p, 4, 2.5, 16, 19)
    for r in range(3):
        for k in range(2):
            box(cr, p, 7 + k * 5.5, 7 + r * 4.5, 4, 3, 0.3, p.accent if (r + k) % 2 == 0 else None, sw=0.8)


@icon('print_calendar')
def _(cr, p): calendar(cr, p)


@icon('postcard')
def _(cr, p):
    box(cr, p, 2, 5, 20, 14, 1.5)
    line(cr, p, [(12, 8), (12, 16)])
    line(cr, p, [(14.5, 13), (19, 13)])
    line(cr, p, [(14.5, 16), (19, 16)])
    box(cr, p, 15.5, 7.5, 3.5, 3.5, 0.3, p.accent)
    line(cr, p, [(4.5, 9), (9.5, 9)])
    line(cr, p, [(4.5, 12), (9.5, 12)])


@icon('print_album')
def _(cr, p):
    line(cr, p, [(12, 6), (12, 20)])
    line(cr, p, [(12, 6), (8, 4.5), (2.5, 4.5), (2.5, 18.5), (8, 18.5), (12, 20), (16, 18.5), (21.5, 18.5),
                 (21.5, 4.5), (16, 4.5), (12, 6)])
    box(cr, p, 4.5, 8, 5.5, 4.5, 0.3, p.accent, sw=0.9)
    box(cr, p, 14, 8, 5.5, 4.5, 0.3, p.accent, sw=0.9)


@icon('contact_sheet')
def _(cr, p):
    box(cr, p, 3, 2.5, 18, 19, 1)
    for r in range(3):
        for k in range(3):
            box(cr, p, 5.5 + k * 4.8, 5 + r * 5.5, 3.4, 4, 0.3, p.accent if r == 1 and k == 1 else None, sw=0.8)


@icon('copy_card')
def _(cr, p):
    card(cr, p, 11, 5, 11, 16)
    picture(cr, p, 1.5, 3, 9, 8, acc=False)
    arrow(cr, p, 4, 15, 9.5, 15, p.accent)


@icon('help')
def _(cr, p):
    circle(cr, p, 12, 12, 9)
    cr.move_to(9, 9.5)
    cr.arc(12, 9.5, 3, math.pi, math.radians(60))
    cr.line_to(12, 13.5)
    cr.line_to(12, 14.5)
    _stroke(cr, p, p.accent)
    dot(cr, 12, 17.5, 1.1, p.accent)


@icon('about')
def _(cr, p):
    circle(cr, p, 12, 12, 9)
    line(cr, p, [(12, 11), (12, 17)], p.accent, 1.2)
    dot(cr, 12, 7.5, 1.2, p.accent)


@icon('properties')
def _(cr, p):
    page(cr, p, 4.5, 2.5, 15, 19)
    dot(cr, 8, 9, 1.1, p.accent)
    dot(cr, 8, 13, 1.1, p.accent)
    dot(cr, 8, 17, 1.1, p.accent)
    line(cr, p, [(10.5, 9), (16, 9)])
    line(cr, p, [(10.5, 13), (16, 13)])
    line(cr, p, [(10.5, 17), (14.5, 17)])


@icon('menu')
def _(cr, p):
    for r in range(2):
        for k in range(2):
            box(cr, p, 4 + k * 9, 4 + r * 9, 7, 7, 1.5, p.accent if (r, k) == (0, 0) else None)


@icon('back')
def _(cr, p):
    circle(cr, p, 12, 12, 9)
    arrow(cr, p, 17, 12, 7, 12, p.accent)


@icon('options')
def _(cr, p): gear(cr, p)


@icon('open')
def _(cr, p): folder(cr, p, 2.5, 5, 17, 14, open_=True)


@icon('folder')
def _(cr, p): folder(cr, p, 3, 5, 18, 14)


@icon('folder_open')
def _(cr, p): folder(cr, p, 2.5, 5, 17, 14, open_=True)


@icon('new_folder')
def _(cr, p):
    folder(cr, p, 2, 5, 16, 13)
    badge_plus(cr, p)


@icon('save')
def _(cr, p): disk(cr, p)


@icon('save_as')
def _(cr, p):
    disk(cr, p, 2.5, 2.5, 15)
    pencil(cr, p, 13, 22, 22, 13)


@icon('album')
def _(cr, p): album(cr, p)


@icon('album_open')
def _(cr, p): album(cr, p, open_=True)


@icon('new_album')
def _(cr, p):
    album(cr, p, 2, 2, 15, 16)
    badge_plus(cr, p, 18.5, 18.5)


@icon('my_albums')
def _(cr, p): album(cr, p)


@icon('media')
def _(cr, p):
    card(cr, p, 5, 2.5, 14, 19)
    picture(cr, p, 7.5, 10, 9, 8, acc=True)


@icon('group')
def _(cr, p):
    box(cr, p, 3, 9, 18, 12, 1.5)
    line(cr, p, [(5, 9), (6, 5), (18, 5), (19, 9)])
    line(cr, p, [(9, 13.5), (15, 13.5)], p.accent)


@icon('group_open')
def _(cr, p):
    box(cr, p, 3, 11, 18, 10, 1.5)
    line(cr, p, [(3, 11), (1, 7), (9, 7), (11, 11)])
    picture(cr, p, 11, 2.5, 9, 7, acc=True)


@icon('calendar')
def _(cr, p): calendar(cr, p)


@icon('calendar_open')
def _(cr, p): calendar(cr, p, open_=True)


@icon('day')
def _(cr, p):
    page(cr, p, 5, 3, 14, 18, 3)
    text(cr, p, '1', 12, 13, 9, p.accent)


@icon('day_sel')
def _(cr, p):
    page(cr, p, 5, 3, 14, 18, 3)
    poly_fill(cr, [(6, 8), (18, 8), (18, 20), (6, 20)], p.accent)
    text(cr, p, '1', 12, 14, 9, p.paper)


@icon('album_folder')
def _(cr, p):
    folder(cr, p, 2, 7, 14, 12)
    album(cr, p, 10, 2, 12, 13)


@icon('transfer')
def _(cr, p):
    camera(cr, p, 2, 3, 15, 11)
    arrow(cr, p, 16, 12, 16, 21, p.accent)
    line(cr, p, [(8, 21), (21, 21)])


@icon('camera')
def _(cr, p): camera(cr, p)


@icon('card')
def _(cr, p): card(cr, p)


@icon('backup')
def _(cr, p):
    box(cr, p, 3, 12, 18, 9, 1.5)
    line(cr, p, [(3, 16.5), (21, 16.5)])
    arrow(cr, p, 12, 2.5, 12, 12.5, p.accent)


@icon('convert')
def _(cr, p):
    curved_arrow(cr, p, True, 12, 12, 7.5, 150, -170)
    curved_arrow(cr, p, True, 12, 12, 7.5, 150, 10, p.ink)


@icon('refresh')
def _(cr, p): curved_arrow(cr, p, True, 12, 12, 7.5, 300, -60)


@icon('address_book')
def _(cr, p):
    box(cr, p, 5, 2.5, 15, 19, 1.5)
    line(cr, p, [(3, 7), (7, 7)])
    line(cr, p, [(3, 12), (7, 12)])
    line(cr, p, [(3, 17), (7, 17)])
    circle(cr, p, 13, 9.5, 2.5, p.accent)
    arc(cr, p, 13, 17.5, 4.2, 200, 340, p.accent)


@icon('account')
def _(cr, p): person(cr, p)


@icon('connection')
def _(cr, p):
    monitor(cr, p, 2, 3, 11, 8)
    monitor(cr, p, 11, 10, 11, 8)
    line(cr, p, [(5, 15), (5, 19), (9, 19)], p.accent)
    line(cr, p, [(19, 8), (19, 5), (16, 5)], p.accent)


@icon('header')
def _(cr, p):
    page(cr, p, 4.5, 2.5, 15, 19)
    poly_fill(cr, [(7, 5.5), (16.5, 5.5), (16.5, 8.5), (7, 8.5)], p.accent)
    line(cr, p, [(7.5, 13), (16.5, 13)])
    line(cr, p, [(7.5, 16.5), (16.5, 16.5)])


@icon('footer')
def _(cr, p):
    page(cr, p, 4.5, 2.5, 15, 19)
    line(cr, p, [(7.5, 8), (16.5, 8)])
    line(cr, p, [(7.5, 11.5), (16.5, 11.5)])
    poly_fill(cr, [(7, 15.5), (17, 15.5), (17, 18.5), (7, 18.5)], p.accent)


@icon('printer_settings')
def _(cr, p):
    printer(cr, p, 1.5, 2)
    dot(cr, 18, 18, 5, p.paper)
    gear_small(cr, p, 18, 18)


def gear_small(cr, p, x, y):
    cr.save()
    gear(cr, Pen(p.accent, p.accent, p.width * 0.9), x, y, 6, 2.9, 4.4, 1.2)
    cr.restore()


@icon('date_modify')
def _(cr, p):
    calendar(cr, p, 2, 4, 15, 15)
    pencil(cr, p, 12, 22, 22, 12)


@icon('overwrite')
def _(cr, p):
    page(cr, p, 3, 2.5, 12, 16)
    page(cr, p, 9, 6, 12, 16)
    line(cr, p, [(11.5, 12), (18.5, 12)], p.accent)
    line(cr, p, [(11.5, 15.5), (18.5, 15.5)], p.accent)


@icon('warning')
def _(cr, p):
    line(cr, p, [(12, 3), (21.5, 20), (2.5, 20)], (0xC7, 0x77, 0x1A), close=True)
    line(cr, p, [(12, 9), (12, 14)], (0xC7, 0x77, 0x1A), 1.2)
    dot(cr, 12, 17, 1.1, (0xC7, 0x77, 0x1A))


@icon('error')
def _(cr, p):
    circle(cr, p, 12, 12, 9, (0xB3, 0x36, 0x2D))
    cross(cr, p, 12, 12, 3.5, (0xB3, 0x36, 0x2D))


@icon('info')
def _(cr, p): ICONS['about'](cr, p)


@icon('sound')
def _(cr, p): speaker(cr, p)


@icon('volume')
def _(cr, p): speaker(cr, p, 4, 12, 3)


@icon('linked_sound')
def _(cr, p):
    note(cr, p)


@icon('play_sound')
def _(cr, p):
    note(cr, p, 3, 5)
    play_tri(cr, p, 18, 14, 4)


@icon('delete_sound')
def _(cr, p):
    note(cr, p, 3, 5)
    cross(cr, p, 18, 16, 3, (0xB3, 0x36, 0x2D))


@icon('play')
def _(cr, p): play_tri(cr, p, 12.5, 12, 7)


@icon('previous')
def _(cr, p):
    # The play triangle turned to the left.
    x, y, s = 11.5, 12, 7
    poly_fill(cr, [(x + s * 0.6, y - s), (x - s * 0.9, y), (x + s * 0.6, y + s)], p.accent)


@icon('pause')
def _(cr, p):
    poly_fill(cr, [(7, 5), (10.5, 5), (10.5, 19), (7, 19)], p.accent)
    poly_fill(cr, [(13.5, 5), (17, 5), (17, 19), (13.5, 19)], p.accent)


@icon('stop')
def _(cr, p): poly_fill(cr, [(6, 6), (18, 6), (18, 18), (6, 18)], p.accent)


@icon('record')
def _(cr, p): dot(cr, 12, 12, 6.5, (0xB3, 0x36, 0x2D))


@icon('add')
def _(cr, p): plus(cr, p, 12, 12, 7)


@icon('remove')
def _(cr, p): minus(cr, p, 12, 12, 7, (0xB3, 0x36, 0x2D))


@icon('close')
def _(cr, p): cross(cr, p, 12, 12, 6, None, 1.3)


@icon('cancel')
def _(cr, p):
    circle(cr, p, 12, 12, 8.5)
    cross(cr, p, 12, 12, 3.5, (0xB3, 0x36, 0x2D))


@icon('check')
def _(cr, p): line(cr, p, [(4.5, 12.5), (9.5, 17.5), (19.5, 6.5)], p.accent, 1.5)


@icon('radio')
def _(cr, p): dot(cr, 12, 12, 5, p.accent)


@icon('arrow_right')
def _(cr, p): line(cr, p, [(9, 5), (16, 12), (9, 19)], None, 1.4)


@icon('arrow_left')
def _(cr, p): line(cr, p, [(15, 5), (8, 12), (15, 19)], None, 1.4)


@icon('arrow_up')
def _(cr, p): line(cr, p, [(5, 15), (12, 8), (19, 15)], None, 1.4)


@icon('arrow_down')
def _(cr, p): line(cr, p, [(5, 9), (12, 16), (19, 9)], None, 1.4)


@icon('range')
def _(cr, p): arrow(cr, p, 4, 12, 20, 12, p.accent)


@icon('account_add')
def _(cr, p):
    person(cr, p, 10, 8)
    badge_plus(cr, p, 19, 7)


@icon('flash')
def _(cr, p): poly_fill(cr, [(14, 2), (6, 13.5), (11.5, 13.5), (9.5, 22), (18, 10), (12.5, 10)], p.accent)


@icon('mode_p')
def _(cr, p): letter_box(cr, p, 'P')


@icon('mode_a')
def _(cr, p): letter_box(cr, p, 'A')


@icon('mode_s')
def _(cr, p): letter_box(cr, p, 'S')


@icon('mode_m')
def _(cr, p): letter_box(cr, p, 'M')


@icon('small_sun')
def _(cr, p): sun(cr, p, 12, 12, 2.5, 5.5)


@icon('large_sun')
def _(cr, p):
    sun(cr, p, 12, 12, 4.5, 9.5)
    dot(cr, 12, 12, 2.5, p.accent)


@icon('thumb_small')
def _(cr, p): picture(cr, p, 7, 8, 10, 8)


@icon('thumb_large')
def _(cr, p): picture(cr, p, 2.5, 4, 19, 16)


@icon('thumb_size')
def _(cr, p):
    box(cr, p, 2.5, 11, 8, 8, 1)
    box(cr, p, 12, 4, 10, 15, 1, p.accent)


@icon('select_all')
def _(cr, p):
    dashed_rect(cr, p, 3, 3, 18, 18)
    line(cr, p, [(7.5, 12), (10.5, 15), (16.5, 8.5)], p.accent, 1.3)


@icon('sort_date')
def _(cr, p):
    calendar(cr, p, 2, 4, 13, 14)
    arrow(cr, p, 19.5, 4, 19.5, 20, p.accent)


@icon('sort_name')
def _(cr, p):
    text(cr, p, 'A', 8, 7, 8)
    text(cr, p, 'Z', 8, 17, 8)
    arrow(cr, p, 18, 4, 18, 20, p.accent)


@icon('view')
def _(cr, p):
    cr.move_to(2, 12)
    cr.curve_to(7, 5, 17, 5, 22, 12)
    cr.curve_to(17, 19, 7, 19, 2, 12)
    cr.close_path()
    _stroke(cr, p)
    dot(cr, 12, 12, 3.2, p.accent)


@icon('icon_view')
def _(cr, p):
    for r in range(2):
        for k in range(2):
            box(cr, p, 3.5 + k * 9.5, 3.5 + r * 9.5, 7.5, 7.5, 1.2, p.accent if r == k == 0 else None)


@icon('tree_view')
def _(cr, p):
    line(cr, p, [(5, 4), (5, 18)])
    line(cr, p, [(5, 10), (9, 10)])
    line(cr, p, [(5, 18), (9, 18)])
    box(cr, p, 3, 2, 5, 4, 0.5, p.accent)
    line(cr, p, [(11, 10), (20, 10)])
    line(cr, p, [(11, 18), (20, 18)])


@icon('copy_here')
def _(cr, p):
    sheets(cr, p, 3, 3)
    badge_plus(cr, p, 19, 18)


@icon('move_here')
def _(cr, p):
    page(cr, p, 10, 4, 11, 15)
    arrow(cr, p, 2, 12, 14, 12, p.accent)


@icon('numbered')
def _(cr, p):
    box(cr, p, 2.5, 5, 15, 14, 1.5, fill=p.paper)
    line(cr, p, [(6, 9), (14, 9)])
    line(cr, p, [(6, 12), (14, 12)])
    line(cr, p, [(6, 15), (11, 15)])


@icon('landscape')
def _(cr, p): picture(cr, p, 2.5, 6, 19, 12)


@icon('portrait')
def _(cr, p): picture(cr, p, 6, 2.5, 12, 19)


@icon('mode_browse')
def _(cr, p):
    ICONS['icon_view'](cr, p)


@icon('mode_view')
def _(cr, p): picture(cr, p, 3, 5, 18, 14)


@icon('slider_channel')
def _(cr, p):
    line(cr, p, [(3, 12), (21, 12)], w=1.5)
    dot(cr, 8, 12, 2.5, p.accent)


@icon('movie_cut')
def _(cr, p):
    film(cr, p, 2, 3, 14, 11)
    scissors(cr, p, 16, 14)


@icon('export_frame')
def _(cr, p):
    film(cr, p, 2, 3, 12, 10)
    picture(cr, p, 10, 11, 12, 10)


@icon('send')
def _(cr, p):
    poly_fill(cr, [(2.5, 11), (21.5, 3), (14, 21.5), (11.5, 13)], p.accent)
    line(cr, p, [(11.5, 13), (21.5, 3)], p.paper, 0.8)


@icon('create_movie')
def _(cr, p):
    film(cr, p, 2, 4, 14, 12)
    badge_plus(cr, p, 18.5, 18)


@icon('stitch')
def _(cr, p): ICONS['panorama_free'](cr, p)


@icon('apply')
def _(cr, p): ICONS['check'](cr, p)


@icon('material')
def _(cr, p):
    box(cr, p, 3, 3, 8, 8, 1, p.accent)
    box(cr, p, 13, 3, 8, 8, 1)
    box(cr, p, 3, 13, 8, 8, 1)
    box(cr, p, 13, 13, 8, 8, 1)


@icon('calendar_setting')
def _(cr, p):
    calendar(cr, p, 2, 3, 15, 15)
    dot(cr, 18, 18, 5, p.paper)
    gear_small(cr, p, 18, 18)


@icon('movie_setting')
def _(cr, p):
    film(cr, p, 2, 3, 15, 12)
    dot(cr, 18, 18, 5, p.paper)
    gear_small(cr, p, 18, 18)


@icon('frame_back')
def _(cr, p):
    line(cr, p, [(6, 5), (6, 19)], p.accent, 1.3)
    poly_fill(cr, [(18, 5), (18, 19), (9, 12)], p.accent)


@icon('frame_forward')
def _(cr, p):
    line(cr, p, [(18, 5), (18, 19)], p.accent, 1.3)
    poly_fill(cr, [(6, 5), (6, 19), (15, 12)], p.accent)


@icon('play_pause')
def _(cr, p):
    play_tri(cr, p, 8, 12, 5.5)
    poly_fill(cr, [(14, 6.5), (16.5, 6.5), (16.5, 17.5), (14, 17.5)], p.accent)
    poly_fill(cr, [(18.5, 6.5), (21, 6.5), (21, 17.5), (18.5, 17.5)], p.accent)


def draw(cr, name, size, pen, x=0, y=0):
    """Draws icon `name` into a size x size square at (x, y)."""
    fn = ICONS[name]
    cr.save()
    cr.translate(x, y)
    cr.scale(size / 24.0, size / 24.0)
    fn(cr, pen)
    cr.restore()


def pen_for(size, ink, accent, paper=(255, 255, 255)):
    """Strokes of 1 pixel at 16 and below, 1.5 at 24-28, 2 at 32 and above."""
    px = 1.0 if size <= 16 else (1.5 if size <= 30 else 2.0)
    if size <= 12:
        px = 1.0
    return Pen(ink, accent, px * 24.0 / size, paper)
