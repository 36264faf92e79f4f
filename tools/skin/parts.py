"""KEMUIB_PARTS: every part of the skinned controls and frames, each cell
at the place the control library's part table gives it."""
import math
from skinlib import (BG, FACE_TOP, FACE_BOT, BORDER, BORDER_DARK, INK, INK2, ACCENT, ACCENT_HOT,
                     ACCENT_DOWN, ACCENT_LIGHT, ERROR, WHITE, CHROME, CHROME_HI, CHROME_LINE, ON_CHROME,
                     mix, lighter, darker, faded, f, rrect, vgrad, hexrgb, face)
from partsheet import PartSheet

W, H = 840, 565
STATES = ('n', 'h', 'p', 'i')

TRACK = hexrgb('EEF0F1')
THUMB = {'n': hexrgb('C2C8CC'), 'h': hexrgb('A3ABB1'), 'p': ACCENT, 'i': hexrgb('DDE1E3')}
GLYPH = {'n': INK2, 'h': INK, 'p': ACCENT_DOWN, 'i': faded(INK2, TRACK)}
HOVER_BG = {'n': None, 'h': hexrgb('E0E4E6'), 'p': hexrgb('CDD3D7'), 'i': None}
FIELD_LINE = {'n': BORDER, 'h': BORDER_DARK, 'p': ACCENT, 'i': hexrgb('DEE1E3')}
FRAME_ACTIVE = (hexrgb('0B8E91'), hexrgb('007275'))
FRAME_INACTIVE = (hexrgb('EAECEE'), hexrgb('DCDFE2'))
DIALOG_LINE = (0, 0, 0)
DIALOG_GREY = hexrgb('4C4C4C')


def face_colours(state, top=FACE_TOP, bot=FACE_BOT, line=BORDER):
    """Face gradient and border of a push face in a state."""
    if state == 'h':
        return lighter(top, 0.4), lighter(bot, 0.3), mix(line, BORDER_DARK, 0.5)
    if state == 'p':
        return darker(top, 0.06), darker(bot, 0.06), BORDER_DARK if line == BORDER else darker(line, 0.15)
    if state == 'i':
        return faded(top, BG), faded(bot, BG), faded(line, BG)
    return top, bot, line


def rect_path(cr, x, y, w, h):
    cr.rectangle(x, y, w, h)


def fill(cr, c):
    cr.set_source_rgb(*f(c))
    cr.fill()


def fillg(cr, g):
    cr.set_source(g)
    cr.fill()


def chevron(cr, cx, cy, direction, c, size=3.5, width=1.5):
    d = {'up': (0, -1), 'down': (0, 1), 'left': (-1, 0), 'right': (1, 0)}[direction]
    px, py = -d[1], d[0]
    tip = (cx + d[0] * size / 2, cy + d[1] * size / 2)
    a = (cx - d[0] * size / 2 + px * size, cy - d[1] * size / 2 + py * size)
    b = (cx - d[0] * size / 2 - px * size, cy - d[1] * size / 2 - py * size)
    cr.move_to(*a)
    cr.line_to(*tip)
    cr.line_to(*b)
    cr.set_source_rgb(*f(c))
    cr.set_line_width(width)
    cr.set_line_cap(1)
    cr.set_line_join(1)
    cr.stroke()


def triangle(cr, cx, cy, direction, c, size=3):
    d = {'up': (0, -1), 'down': (0, 1), 'left': (-1, 0), 'right': (1, 0)}[direction]
    px, py = -d[1], d[0]
    cr.move_to(cx + d[0] * size, cy + d[1] * size)
    cr.line_to(cx - d[0] * size * 0.6 + px * size * 1.2, cy - d[1] * size * 0.6 + py * size * 1.2)
    cr.line_to(cx - d[0] * size * 0.6 - px * size * 1.2, cy - d[1] * size * 0.6 - py * size * 1.2)
    cr.close_path()
    fill(cr, c)


# --- scroll bars ----------------------------------------------------------------

def arrow_cell(direction, st):
    def draw(cr, w, h):
        rect_path(cr, 0, 0, w, h)
        fill(cr, TRACK)
        if HOVER_BG[st]:
            rrect(cr, 2.5, 2.5, w - 5, h - 5, 3)
            fill(cr, HOVER_BG[st])
        chevron(cr, w / 2.0, h / 2.0, direction, GLYPH[st])
    return draw


def track_cell(vertical, cap):
    """Track pieces: the light channel with a rounded groove."""
    def draw(cr, w, h):
        rect_path(cr, 0, 0, w, h)
        fill(cr, TRACK)
    return draw


def thumb_cell(vertical, piece, st):
    """piece: 'start', 'middle', 'grip', 'end' of a pill 8 pixels thick."""
    def draw(cr, w, h):
        c = THUMB[st]
        if vertical:
            x0, x1 = 6, 14
            if piece == 'start':
                rrect(cr, x0, 2, x1 - x0, h + 8, 4)
            elif piece == 'end':
                rrect(cr, x0, -8, x1 - x0, h + 8 - 2, 4)
            else:
                rect_path(cr, x0, 0, x1 - x0, h)
            fill(cr, c)
            if piece == 'grip':
                for yy in (1.5, 3.5):
                    cr.move_to(x0 + 2, yy)
                    cr.line_to(x1 - 2, yy)
                cr.set_source_rgb(*f(lighter(c, 0.45)))
                cr.set_line_width(1)
                cr.stroke()
        else:
            y0, y1 = 6, 14
            if piece == 'start':
                rrect(cr, 2, y0, w + 8, y1 - y0, 4)
            elif piece == 'end':
                rrect(cr, -8, y0, w + 8 - 2, y1 - y0, 4)
            else:
                rect_path(cr, 0, y0, w, y1 - y0)
            fill(cr, c)
            if piece == 'grip':
                for xx in (1.5, 3.5):
                    cr.move_to(xx, y0 + 2)
                    cr.line_to(xx, y1 - 2)
                cr.set_source_rgb(*f(lighter(c, 0.45)))
                cr.set_line_width(1)
                cr.stroke()
    return draw


def thumb_track(vertical, piece, st):
    """Thumb pieces stand on the track: transparent around the pill."""
    return thumb_cell(vertical, piece, st)


def scroll_cells(vertical, kind, arg):
    """The four states' drawings of one scroll bar piece."""
    if kind == 'arrow':
        return [arrow_cell(arg, s) for s in STATES]
    if kind == 'track':
        return [track_cell(vertical, arg) for s in STATES]
    return [thumb_cell(vertical, arg, s) for s in STATES]


def scroll_bars(sh):
    # The pieces of both bars (S0-S8 vertical, S9-S17 horizontal): the kind,
    # its part on the vertical and on the horizontal bar, its length along
    # the bar (the bars are 20 across), its row on the sheet for the
    # vertical bar and its column for the horizontal one.
    pieces = [('arrow', 'up', 'left', 20, 10, 140), ('track', 'start', 'start', 10, 35, 165),
              ('track', 'middle', 'middle', 32, 55, 180), ('track', 'end', 'end', 8, 95, 215),
              ('arrow', 'down', 'right', 19, 115, 230), ('thumb', 'start', 'start', 8, 135, 255),
              ('thumb', 'middle', 'middle', 32, 145, 265), ('thumb', 'grip', 'grip', 5, 180, 300),
              ('thumb', 'end', 'end', 8, 190, 310)]
    for kind, arg, _, length, y, _ in pieces:
        pos = [(5 + 25 * i, y) for i in range(4)]
        sh.masked_states(pos, (105, y), 20, length, scroll_cells(True, kind, arg), TRACK)
    for kind, _, arg, length, _, x in pieces:
        pos = [(x, 10 + 25 * i) for i in range(4)]
        sh.masked_states(pos, (x, 110), length, 20, scroll_cells(False, kind, arg), TRACK)


# --- edit faces --------------------------------------------------------------------

def field_outline(w, h, side, st):
    """The 1-pixel rounded field border; side 'left', 'middle' or 'right'."""
    def draw(cr, _w, _h):
        c = FIELD_LINE[st]
        cr.set_line_width(1)
        if side == 'left':
            rrect(cr, 0.5, 0.5, w + 8, h - 1, 4)
        elif side == 'right':
            rrect(cr, -8.5, 0.5, w + 8, h - 1, 4)
        else:
            cr.move_to(0, 0.5)
            cr.line_to(w, 0.5)
            cr.move_to(0, h - 0.5)
            cr.line_to(w, h - 0.5)
        cr.set_source_rgb(*f(c))
        cr.stroke()
    return draw


def field_inside(w, h, side):
    def draw(cr, _w, _h):
        if side == 'left':
            rrect(cr, 0.5, 0.5, w + 8, h - 1, 4)
        else:
            rrect(cr, -8.5, 0.5, w + 8, h - 1, 4)
        fill(cr, WHITE)
    return draw


def drop_end(st):
    def draw(cr, w, h):
        top, bot, line = face_colours(st, line=FIELD_LINE['n'] if st != 'i' else BORDER)
        rrect(cr, -8.5, 0.5, w + 8, h - 1, 4)
        cr.set_source(vgrad(0, h, top, bot))
        cr.fill_preserve()
        cr.set_source_rgb(*f(line if st != 'p' else ACCENT))
        cr.set_line_width(1)
        cr.stroke()
        cr.move_to(0.5, 1)
        cr.line_to(0.5, h - 1)
        cr.set_source_rgb(*f(FIELD_LINE['n'] if st != 'i' else faded(BORDER, BG)))
        cr.stroke()
        chevron(cr, w / 2.0 - 0.5, h / 2.0, 'down', {'n': INK, 'h': ACCENT_HOT, 'p': ACCENT_DOWN,
                                                     'i': faded(INK, BG)}[st], 3.0, 1.4)
    return draw


def spin_end(active_half, st):
    def draw(cr, w, h):
        rrect(cr, -8.5, 0.5, w + 8, h - 1, 4)
        cr.set_source(vgrad(0, h, FACE_TOP, FACE_BOT))
        cr.fill()
        for half in ('up', 'down'):
            s = st if half == active_half else ('i' if st == 'i' else 'n')
            top, bot, line = face_colours(s)
            y0, y1 = (1, h / 2.0) if half == 'up' else (h / 2.0, h - 1)
            cr.save()
            rrect(cr, -8.5, 0.5, w + 8, h - 1, 4)
            cr.clip()
            cr.rectangle(1, y0, w, y1 - y0)
            cr.set_source(vgrad(y0, y1, top, bot))
            cr.fill()
            cr.restore()
            triangle(cr, w / 2.0 - 0.5, (y0 + y1) / 2.0, half,
                     {'n': INK, 'h': ACCENT_HOT, 'p': ACCENT_DOWN, 'i': faded(INK, BG)}[s], 2.6)
        line = FIELD_LINE['n'] if st != 'i' else faded(BORDER, BG)
        cr.set_line_width(1)
        rrect(cr, -8.5, 0.5, w + 8, h - 1, 4)
        cr.set_source_rgb(*f(line))
        cr.stroke()
        cr.move_to(0.5, 1)
        cr.line_to(0.5, h - 1)
        cr.move_to(1, h / 2.0)
        cr.line_to(w - 1, h / 2.0)
        cr.stroke()
    return draw


def edit_faces(sh):
    ys = dict(zip(STATES, (215, 240, 265, 290)))
    for st in STATES:
        y = ys[st]
        sh.filled((5, y), (5, 315) if st == 'n' else None, (5, 340) if st == 'n' else None,
                  12, 22, field_outline(12, 22, 'left', st), field_inside(12, 22, 'left'))
        sh.filled((55, y), (55, 315) if st == 'n' else None, (55, 340) if st == 'n' else None,
                  11, 22, field_outline(11, 22, 'right', st), field_inside(11, 22, 'right'))
    # the masks of E0 and E2 must be the same for every state: the outline
    # keeps its shape, only its colour changes
    sh.masked_states([(20, ys[s]) for s in STATES], (20, 315), 32, 22,
                     [field_outline(32, 22, 'middle', s) for s in STATES])
    sh.masked_states([(70, ys[s]) for s in STATES], (70, 315), 20, 22, [drop_end(s) for s in STATES])
    sh.masked_states([(95, ys[s]) for s in STATES], (95, 315), 20, 22, [spin_end('up', s) for s in STATES])
    sh.masked_states([(120, ys[s]) for s in STATES], (120, 315), 20, 22, [spin_end('down', s) for s in STATES])


# --- flat border -----------------------------------------------------------------------

def border_parts(sh):
    colours = {'enabled': BORDER, 'disabled': hexrgb('DDE0E2')}
    corners = {'B0': (20, 'tl'), 'B1': (40, 'bl'), 'B2': (60, 'tr'), 'B3': (75, 'br')}
    for name, (y, corner) in corners.items():
        for col, x in (('enabled', 525), ('disabled', 540)):
            def line_draw(cr, w, h, corner=corner, c=colours[col]):
                ox = 0.5 if corner in ('tl', 'bl') else -12.5
                oy = 0.5 if corner in ('tl', 'tr') else -12.5
                rrect(cr, ox, oy, 25, 25, 4)
                cr.set_source_rgb(*f(c))
                cr.set_line_width(1)
                cr.stroke()

            def inside_draw(cr, w, h, corner=corner):
                ox = 0.5 if corner in ('tl', 'bl') else -12.5
                oy = 0.5 if corner in ('tl', 'tr') else -12.5
                rrect(cr, ox, oy, 25, 25, 4)
                fill(cr, WHITE)
            first = col == 'enabled'
            sh.filled((x, y), (555, y) if first else None, (570, y) if first else None, 13, 13,
                      line_draw, inside_draw)
    edges = {'B4': (20, 7, 16, 'left'), 'B5': (40, 7, 16, 'right'), 'B6': (60, 16, 7, 'top'),
             'B7': (75, 16, 7, 'bottom')}
    for name, (y, w, h, side) in edges.items():
        for col, x in (('enabled', 585), ('disabled', 605)):
            def line_draw(cr, _w, _h, side=side, c=colours[col], w=w, h=h):
                cr.set_source_rgb(*f(c))
                if side == 'left':
                    cr.rectangle(0, 0, 1, h)
                elif side == 'right':
                    cr.rectangle(w - 1, 0, 1, h)
                elif side == 'top':
                    cr.rectangle(0, 0, w, 1)
                else:
                    cr.rectangle(0, h - 1, w, 1)
                cr.fill()
            sh.edge((x, y), (625, y) if col == 'enabled' else None, w, h, line_draw)


# --- push faces ------------------------------------------------------------------------------

def accent_band(cr, shape, radius, x, width, height):
    """The accent band along the top of a rounded face (shape and radius as
    rrect takes them), clipped to the face."""
    cr.save()
    rrect(cr, *shape, radius)
    cr.clip()
    cr.rectangle(x, 0, width, height)
    fill(cr, ACCENT)
    cr.restore()


def piece_shape(piece, w, h):
    """The rounded rectangle (x, y, width, height) a face's piece of w x h
    shows a part of: its left end, its right end or its middle."""
    if piece == 'left':
        return (0.5, 0.5, w + 10, h - 1)
    if piece == 'right':
        return (-10.5, 0.5, w + 10, h - 1)
    return (-10, 0.5, w + 20, h - 1)


def push_piece(piece, h, st, line=BORDER, radius=4):
    def draw(cr, w, _h):
        top, bot, ln = face_colours(st, line=line)
        shift = 1 if st == 'p' else 0
        shape = piece_shape(piece, w, h)
        rrect(cr, *shape, radius)
        cr.set_source(vgrad(shift, h + shift, top, bot))
        cr.fill_preserve()
        cr.set_source_rgb(*f(ln))
        cr.set_line_width(1)
        cr.stroke()
        if st != 'p' and st != 'i':
            # a one-pixel light edge under the top border
            cr.move_to(shape[0] + radius, 1.5)
            cr.line_to(shape[0] + shape[2] - radius, 1.5)
            cr.set_source_rgba(1, 1, 1, 0.8)
            cr.stroke()
        if line == ACCENT and st != 'i':
            # the default face carries a second, inner accent ring
            rrect(cr, shape[0] + 1, shape[1] + 1, shape[2] - 2, shape[3] - 2, radius - 1)
            cr.set_source_rgba(*f(ln), 0.35)
            cr.stroke()
    return draw


def push_faces(sh):
    ys = dict(zip(STATES, (150, 190, 230, 270)))
    faces = [((155, 170, 190), (10, 16, 9), 20, BORDER, 4),
             ((200, 215, 235), (12, 16, 12), 22, ACCENT, 4),
             ((250, 270, 290), (19, 16, 18), 36, BORDER, 6)]
    for xs, ws, h, line, r in faces:
        for piece, x, w in zip(('left', 'middle', 'right'), xs, ws):
            draws = [push_piece(piece, h, s, line, r) for s in STATES]
            if piece == 'middle':
                for s, d in zip(STATES, draws):
                    sh.plain((x, ys[s]), w, h, d, BG)
                # the middle mask cell is unused by the engine; keep it opaque
                sh.fill(x, 310, w, h, (0, 0, 0))
            else:
                sh.masked_states([(x, ys[s]) for s in STATES], (x, 310), w, h, draws)


# --- check boxes and radio buttons ---------------------------------------------------------

def check_cell(kind, st):
    def draw(cr, w, h):
        on = kind in ('checked', 'third', 'selected')
        if kind in ('radio', 'selected'):
            cr.arc(8, 8, 7, 0, 2 * math.pi)
        else:
            rrect(cr, 1, 1, 14, 14, 3)
        face = {'n': WHITE, 'h': WHITE, 'p': hexrgb('E4E9EA'), 'i': faded(WHITE, BG)}[st]
        line = {'n': BORDER_DARK, 'h': ACCENT_HOT, 'p': ACCENT_DOWN, 'i': faded(BORDER, BG)}[st]
        acc = {'n': ACCENT, 'h': ACCENT_HOT, 'p': ACCENT_DOWN, 'i': faded(ACCENT, BG)}[st]
        if kind == 'checked':
            face, line = acc, acc
        cr.set_source_rgb(*f(face))
        cr.fill_preserve()
        cr.set_source_rgb(*f(line))
        cr.set_line_width(1)
        cr.stroke()
        if kind == 'checked':
            cr.move_to(4.5, 8.2)
            cr.line_to(7, 10.8)
            cr.line_to(11.6, 5.4)
            cr.set_source_rgb(1, 1, 1)
            cr.set_line_width(1.8)
            cr.set_line_cap(1)
            cr.set_line_join(1)
            cr.stroke()
        elif kind == 'third':
            rrect(cr, 4.5, 4.5, 7, 7, 1.5)
            fill(cr, acc)
        elif kind == 'selected':
            cr.arc(8, 8, 3.6, 0, 2 * math.pi)
            fill(cr, acc)
            cr.arc(8, 8, 7, 0, 2 * math.pi)
            cr.set_source_rgb(*f(acc))
            cr.stroke()
        del on
    return draw


def check_marks(sh):
    ys = dict(zip(STATES, (230, 250, 270, 290)))
    for kind, x in (('box', 525), ('checked', 545), ('third', 605), ('radio', 565), ('selected', 585)):
        sh.masked_states([(x, ys[s]) for s in STATES], (x, 310), 16, 16, [check_cell(kind, s) for s in STATES])


# --- tab buttons -------------------------------------------------------------------------------

def tab_piece(piece, checked):
    def draw(cr, w, h):
        face_top, face_bot = (WHITE, WHITE) if checked else (FACE_TOP, hexrgb('E4E7E9'))
        if piece == 'left':
            shape = (0.5, 0.5, w + 8, h + 8)
        elif piece == 'right':
            shape = (-8.5, 0.5, w + 8, h + 8)
        else:
            shape = (-8, 0.5, w + 16, h + 8)
        rrect(cr, *shape, 4)
        cr.set_source(vgrad(0, h, face_top, face_bot))
        cr.fill_preserve()
        cr.set_source_rgb(*f(BORDER))
        cr.set_line_width(1)
        cr.stroke()
        if checked:
            accent_band(cr, shape, 4, -10, w + 20, 2.5)
        else:
            cr.rectangle(0, h - 1, w, 1)
            fill(cr, BORDER)
    return draw


def tab_buttons(sh):
    for checked, y in ((False, 10), (True, 40)):
        for piece, x, mx in (('left', 660, 720), ('middle', 680, 740), ('right', 700, 760)):
            sh.masked((x, y), (mx, y), 16, 22, tab_piece(piece, checked))


# --- bumpy (toggle tool) buttons ---------------------------------------------------------------------

def bumpy(checked, st):
    def draw(cr, w, h):
        if not checked and st in ('n', 'i'):
            return
        if checked:
            tint = {'n': hexrgb('D9EEEE'), 'h': hexrgb('E6F4F4'), 'p': hexrgb('C4E2E3'),
                    'i': faded(hexrgb('D9EEEE'), BG)}[st]
            top, bot = lighter(tint, 0.3), tint
            line = {'n': ACCENT, 'h': ACCENT_HOT, 'p': ACCENT_DOWN, 'i': faded(ACCENT, BG)}[st]
        else:
            top, bot, line = face_colours(st)
        face(cr, (0.5, 0.5, w - 1, h - 1), 4, top, bot, line, 0, h)
    return draw


def bumpy_buttons(sh):
    ys = dict(zip(STATES, (230, 255, 280, 305)))
    for checked, x, mx in ((False, 390, 420), (True, 450, 480)):
        for s in STATES:
            sh.masked((x, ys[s]), (mx, ys[s]), 28, 20, bumpy(checked, s))


# --- caption buttons ------------------------------------------------------------------------------

def caption_button(kind, st):
    def draw(cr, w, h):
        close = kind == 'close'
        if close and st in ('h', 'p'):
            face = ERROR if st == 'h' else darker(ERROR, 0.15)
            top, bot, line = lighter(face, 0.08), face, darker(face, 0.1)
            glyph = WHITE
        else:
            top, bot, line = face_colours(st)
            glyph = {'n': INK, 'h': ACCENT_HOT, 'p': ACCENT_DOWN, 'i': faded(INK, BG)}[st]
        rrect(cr, 1.5, 1.5, w - 3, h - 3, 4)
        cr.set_source(vgrad(1, h - 1, top, bot))
        cr.fill_preserve()
        cr.set_source_rgb(*f(line))
        cr.set_line_width(1)
        cr.stroke()
        cr.set_source_rgb(*f(glyph))
        cx, cy = w / 2.0, h / 2.0
        cr.set_line_width(1.4)
        cr.set_line_cap(1)
        if kind == 'min':
            cr.move_to(cx - 4, cy + 3.5)
            cr.line_to(cx + 4, cy + 3.5)
            cr.stroke()
        elif kind == 'max':
            rrect(cr, cx - 4.5, cy - 4, 9, 8, 1)
            cr.stroke()
            cr.rectangle(cx - 4.5, cy - 4, 9, 2)
            cr.fill()
        elif kind == 'restore':
            rrect(cr, cx - 2.5, cy - 5, 7.5, 6.5, 1)
            cr.stroke()
            cr.set_source_rgb(*f(top))
            cr.rectangle(cx - 5.5, cy - 2, 8, 7)
            cr.fill()
            cr.set_source_rgb(*f(glyph))
            rrect(cr, cx - 5, cy - 1.5, 7.5, 6.5, 1)
            cr.stroke()
        else:
            for dx in (-1, 1):
                cr.move_to(cx - 3.5, cy - 3.5 * dx)
                cr.line_to(cx + 3.5, cy + 3.5 * dx)
            cr.set_line_width(1.6)
            cr.stroke()
    return draw


def caption_buttons(sh):
    ys = dict(zip(STATES, (345, 370, 395, 420)))
    for kind, x in (('min', 525), ('max', 550), ('restore', 575), ('close', 600)):
        sh.masked_states([(x, ys[s]) for s in STATES], (x, 445), 22, 20, [caption_button(kind, s) for s in STATES])


# --- slider thumbs ----------------------------------------------------------------------------------

def slider_thumb(kind, st):
    def draw(cr, w, h):
        face = {'n': WHITE, 'h': WHITE, 'p': ACCENT, 'i': faded(WHITE, BG)}[st]
        line = {'n': BORDER_DARK, 'h': ACCENT_HOT, 'p': ACCENT_DOWN, 'i': faded(BORDER_DARK, BG)}[st]
        if kind == 'round':
            cr.arc(w / 2.0, h / 2.0, w / 2.0 - 1, 0, 2 * math.pi)
        else:
            # a pentagon: body with a point in the given direction
            L, T, R, B = 0.5, 0.5, w - 0.5, h - 0.5
            if kind == 'down':
                p = [(L, T), (R, T), (R, B - 5), (w / 2.0, B), (L, B - 5)]
            elif kind == 'up':
                p = [(w / 2.0, T), (R, T + 5), (R, B), (L, B), (L, T + 5)]
            else:
                p = [(L, T), (R - 5, T), (R, h / 2.0), (R - 5, B), (L, B)]
            cr.move_to(*p[0])
            for q in p[1:]:
                cr.line_to(*q)
            cr.close_path()
        cr.set_line_join(1)
        cr.set_source_rgb(*f(face))
        cr.fill_preserve()
        cr.set_source_rgb(*f(line))
        cr.set_line_width(1)
        cr.stroke()
        if kind != 'round' and st != 'p':
            c = ACCENT if st != 'i' else faded(ACCENT, BG)
            if kind in ('down', 'up'):
                cr.rectangle(w / 2.0 - 0.5, h / 2.0 - 3 + (1 if kind == 'up' else -1), 1, 5)
            else:
                cr.rectangle(w / 2.0 - 3, h / 2.0 - 0.5, 5, 1)
            fill(cr, c)
        elif kind == 'round':
            cr.arc(w / 2.0, h / 2.0, 2.5, 0, 2 * math.pi)
            fill(cr, WHITE if st == 'p' else (ACCENT if st != 'i' else faded(ACCENT, BG)))
    return draw


def slider_thumbs(sh):
    rows = [(120, 13, 16, 'down'), (137, 16, 13, 'right'), (154, 13, 16, 'up'), (171, 16, 16, 'round'),
            (188, 11, 15, 'down')]
    for y, w, h, kind in rows:
        sh.masked_states([(525 + 20 * i, y) for i in range(4)], (605, y), w, h,
                         [slider_thumb(kind, s) for s in STATES])


# --- popup frame, menu and context items --------------------------------------------------------------

POPUP_LINE = hexrgb('171A1D')


def popup_piece(where):
    def draw(cr, w, h):
        # the frame is drawn as one rounded rectangle of 48 x 48 cut in nine
        ox = {'l': 0, 'c': -16, 'r': -32}[where[1]]
        oy = {'t': 0, 'm': -16, 'b': -32}[where[0]]
        rrect(cr, ox + 0.5, oy + 0.5, 47, 47, 6)
        fill(cr, CHROME)
        rrect(cr, ox + 1.5, oy + 1.5, 45, 45, 5)
        cr.set_source_rgb(*f(CHROME_HI))
        cr.set_line_width(1)
        cr.stroke()
        rrect(cr, ox + 0.5, oy + 0.5, 47, 47, 6)
        cr.set_source_rgb(*f(POPUP_LINE))
        cr.stroke()
    return draw


def popup_frame(sh):
    pos = {'tl': (330, 10), 'tc': (350, 10), 'tr': (370, 10), 'ml': (330, 30), 'mc': (350, 30),
           'mr': (370, 30), 'bl': (330, 50), 'bc': (350, 50), 'br': (370, 50)}
    masks = {'tl': (390, 10), 'tr': (410, 10), 'bl': (390, 30), 'br': (410, 30)}
    for k, p in pos.items():
        if k in masks:
            sh.masked(p, masks[k], 16, 16, popup_piece(k), CHROME)
        else:
            sh.plain(p, 16, 16, popup_piece(k), CHROME)


ROW_BG = {0: ACCENT_DOWN, 1: ACCENT, 2: CHROME}


def menu_piece(state, piece):
    def draw(cr, w, h):
        rect_path(cr, 0, 0, w, h)
        fill(cr, ROW_BG[state])
        if state != 2:
            # rounded ends of the highlight: its corners take the menu colour
            cr.save()
            cr.rectangle(0, 0, w, h)
            if piece == 'left':
                rrect(cr, 0, 0, w + 10, h, 3)
            elif piece == 'right':
                rrect(cr, -10, 0, w + 10, h, 3)
            else:
                cr.rectangle(-1, -1, w + 2, h + 2)
            cr.set_fill_rule(1)
            cr.set_source_rgb(*f(CHROME))
            cr.fill()
            cr.restore()
    return draw


def menu_items(sh):
    for state, x0 in ((0, 330), (1, 390), (2, 450)):
        for pos_i, y in enumerate((75, 120, 165)):
            for piece, dx in (('left', 0), ('middle', 20), ('right', 40)):
                sh.plain((x0 + dx, y), 16, 42, menu_piece(state, piece), CHROME)
    for state, y0 in ((0, 120), (1, 240), (2, 360)):
        for pos_i in range(3):
            for piece, x in (('left', 640), ('middle', 660), ('right', 680)):
                sh.plain((x, y0 + 40 * pos_i), 16, 30, menu_piece(state, piece), CHROME)


# --- panel -------------------------------------------------------------------------------------------

def panel_piece(piece):
    def draw(cr, w, h):
        shape = piece_shape(piece, w, h)
        face(cr, shape, 6, WHITE, hexrgb('E6E9EB'), BORDER, 0, h)
    return draw


def panel(sh):
    sh.masked((130, 365), (210, 365), 13, 26, panel_piece('left'))
    sh.masked((150, 365), (230, 365), 32, 26, panel_piece('middle'))
    sh.masked((190, 365), (270, 365), 12, 26, panel_piece('right'))


# --- captions and the menu bar ----------------------------------------------------------------------

def frame_band(active):
    def draw(cr, w, h):
        top, bot = FRAME_ACTIVE if active else FRAME_INACTIVE
        cr.rectangle(0, 0, w, h)
        cr.set_source(vgrad(0, h, top, bot))
        cr.fill()
        cr.rectangle(0, 0, w, 1)
        fill(cr, lighter(top, 0.18) if active else WHITE)
        cr.rectangle(0, h - 1, w, 1)
        fill(cr, darker(bot, 0.12) if active else BORDER)
    return draw


def dialog_band(active):
    def draw(cr, w, h):
        cr.rectangle(0, 0, w, h)
        cr.set_source(vgrad(0, h, FACE_TOP, FACE_BOT))
        cr.fill()
        if active:
            cr.rectangle(0, h - 2, w, 2)
            fill(cr, ACCENT)
        else:
            cr.rectangle(0, h - 1, w, 1)
            fill(cr, BORDER)
    return draw


def menu_bar(w, h):
    def draw(cr, _w, _h):
        cr.rectangle(0, 0, w, h)
        fill(cr, CHROME)
        cr.rectangle(0, h - 2, w, 1)
        fill(cr, CHROME_LINE)
        cr.rectangle(0, h - 1, w, 1)
        fill(cr, ACCENT)
    return draw


def captions(sh):
    sh.plain((5, 495), 400, 22, frame_band(True), BG)
    sh.plain((5, 525), 400, 22, frame_band(False), BG)
    sh.plain((410, 495), 80, 22, frame_band(True), BG)
    sh.plain((410, 525), 80, 22, frame_band(False), BG)
    sh.plain((495, 495), 80, 26, dialog_band(True), BG)
    sh.plain((495, 525), 80, 26, dialog_band(False), BG)
    sh.plain((5, 405), 390, 86, menu_bar(390, 86), CHROME)
    sh.plain((410, 405), 80, 86, menu_bar(80, 86), CHROME)


# --- dialog corners and window shapes ----------------------------------------------------------------

def inside_rounded(corner, radius, w=16, h=16):
    def inside(x, y):
        cx = x + 0.5 if corner in ('tl', 'bl') else w - (x + 0.5)
        cy = y + 0.5 if corner in ('tl', 'tr') else h - (y + 0.5)
        if cx >= radius or cy >= radius:
            return True
        return (radius - cx) ** 2 + (radius - cy) ** 2 <= radius ** 2
    return inside


def corner_outline_pixels(corner):
    """Pixels of a dialog corner: 0 none, 1 black, 2 grey. The dialog's
    outline is one black line on the top and left sides and two black
    lines and a grey one on the right and bottom sides; in the corner it
    follows an arc of radius 8."""
    inside = inside_rounded(corner, 8)
    sx = 1 if corner in ('tr', 'br') else -1
    sy = 1 if corner in ('bl', 'br') else -1
    tx = 3 if sx > 0 else 1
    ty = 3 if sy > 0 else 1

    def outside(x, y):
        if (x > 15 and sx > 0) or (x < 0 and sx < 0) or (y > 15 and sy > 0) or (y < 0 and sy < 0):
            return True
        if not (0 <= x < 16 and 0 <= y < 16):
            return False
        return not inside(x, y)

    out = [[0] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            if outside(x, y):
                continue
            layers = []
            for k in range(1, 4):
                if k <= tx and outside(x + k * sx, y):
                    layers.append(k)
                    break
            for k in range(1, 4):
                if k <= ty and outside(x, y + k * sy):
                    layers.append(k)
                    break
            if layers:
                out[y][x] = 2 if min(layers) == 3 else 1
    return out


def dialog_corners(sh):
    cells = {'tl': ((330, 230), (330, 250), (330, 270), (450, 20)),
             'tr': ((350, 230), (350, 250), (350, 270), (470, 20)),
             'bl': ((330, 290), (330, 310), (330, 330), (450, 40)),
             'br': ((350, 290), (350, 310), (350, 330), (470, 40))}
    for corner, (img, mask, dshape, fshape) in cells.items():
        px = corner_outline_pixels(corner)
        for y in range(16):
            for x in range(16):
                v = px[y][x]
                sh.set(img[0] + x, img[1] + y, (0, 0, 0) if v != 2 else DIALOG_GREY)
                sh.set(mask[0] + x, mask[1] + y, (0, 0, 0) if v else WHITE)
        sh.shape(dshape, 16, 16, inside_rounded(corner, 8))
        sh.shape(fshape, 16, 16, frame_shape(corner))


def frame_shape(corner):
    """The frame's corners follow the border lines the frame draws: the
    outer rows start 4, 2, 1 and 1 pixels in (mirrored for the other
    corners); at the top-left the second row starts at 4 too, where the
    frame's grey line begins."""
    starts = {'tl': [4, 4, 1, 1], 'tr': [4, 2, 1, 1], 'bl': [4, 2, 1, 1], 'br': [4, 2, 1, 1]}[corner]

    def inside(x, y):
        row = y if corner in ('tl', 'tr') else 15 - y
        col = x if corner in ('tl', 'bl') else 15 - x
        if row < 4:
            return col >= starts[row]
        return True
    return inside


# --- album tab -------------------------------------------------------------------------------------------

def album_tab(piece):
    def draw(cr, w, h):
        cr.rectangle(0, 0, w, h)
        fill(cr, WHITE)
        if piece == 'swap':
            rrect(cr, 2.5, 4.5, w - 4, h + 6, 6)
            cr.set_source(vgrad(4, h, hexrgb('F2F4F5'), hexrgb('E2E6E8')))
            cr.fill_preserve()
            cr.set_source_rgb(*f(BORDER))
            cr.set_line_width(1)
            cr.stroke()
            cr.rectangle(0, h - 1, w, 1)
            fill(cr, BORDER)
            return
        shape = {'left': (0.5, 0.5, w + 20, h + 10), 'right': (-20.5, 0.5, w + 20, h + 10),
                 'middle': (-10, 0.5, w + 20, h + 10)}[piece]
        rrect(cr, *shape, 7)
        cr.set_source(vgrad(0, h, hexrgb('FDFDFD'), hexrgb('F4F6F7')))
        cr.fill_preserve()
        cr.set_source_rgb(*f(BORDER))
        cr.set_line_width(1)
        cr.stroke()
        accent_band(cr, shape, 7, -30, w + 60, 3)
    return draw


def album_tabs(sh):
    for piece, x, w in (('left', 310, 38), ('middle', 350, 32), ('right', 385, 39), ('swap', 425, 51)):
        sh.plain((x, 365), w, 28, album_tab(piece), WHITE)


# --- progress --------------------------------------------------------------------------------------------

def trough(piece, w):
    def draw(cr, _w, h):
        shape = {'left': (0.5, 0.5, w + 10, h - 1), 'middle': (-10, 0.5, w + 20, h - 1),
                 'right': (-10.5, 0.5, w + 10, h - 1)}[piece]
        face(cr, shape, 4, hexrgb('E4E8EA'), hexrgb('F1F3F4'), BORDER, 0, h)
    return draw


def bar(piece, w):
    def draw(cr, _w, h):
        shape = {'left': (2, 2, w + 10, h - 4), 'middle': (-10, 2, w + 20, h - 4),
                 'right': (-12, 2, w + 10, h - 4)}[piece]
        rrect(cr, *shape, 3)
        cr.set_source(vgrad(2, h - 2, ACCENT_HOT, ACCENT))
        cr.fill()
        cr.move_to(shape[0] + 3, 2.5)
        cr.line_to(shape[0] + shape[2] - 3, 2.5)
        cr.set_source_rgba(1, 1, 1, 0.35)
        cr.set_line_width(1)
        cr.stroke()
    return draw


def progress(sh):
    parts = [((710, 80), (790, 80), 30, trough('left', 30)), ((750, 80), None, 30, trough('left', 30)),
             ((710, 110), (730, 110), 12, trough('left', 12)), ((750, 110), (770, 110), 12, trough('middle', 12)),
             ((790, 110), (810, 110), 12, trough('right', 12)), ((710, 140), (750, 140), 30, bar('left', 30)),
             ((710, 170), (730, 170), 12, bar('left', 12)), ((750, 170), (770, 170), 12, bar('middle', 12)),
             ((790, 170), (810, 170), 12, bar('right', 12))]
    for img, mask, w, draw in parts:
        sh.masked(img, mask, w, 22, draw)


def build():
    sh = PartSheet(W, H)
    scroll_bars(sh)
    edit_faces(sh)
    border_parts(sh)
    push_faces(sh)
    check_marks(sh)
    tab_buttons(sh)
    bumpy_buttons(sh)
    caption_buttons(sh)
    slider_thumbs(sh)
    popup_frame(sh)
    menu_items(sh)
    panel(sh)
    captions(sh)
    dialog_corners(sh)
    album_tabs(sh)
    progress(sh)
    return sh
