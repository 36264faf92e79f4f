#!/usr/bin/env python3
"""Photo print layouts written by the tests (out/layouts.txt) against a
computation of their own: the two tables, the dots of the pre-cut sheets,
and the cells of every layout on the fake pages."""
import math
import os
import sys

PORTRAIT, LANDSCAPE = 1, 2
# (orientation, columns, rows, picture)
STANDARD = [(LANDSCAPE, 1, 1, 24052), (PORTRAIT, 1, 2, 24047), (PORTRAIT, 1, 3, 24048), (LANDSCAPE, 2, 2, 24049),
            (PORTRAIT, 2, 3, 24050), (PORTRAIT, 2, 4, 24051), (LANDSCAPE, 3, 3, 24046)]
# (orientation, columns, rows, picture, name id, dpi, sheet mm, cell mm, xs, first y)
PRECUT = [(PORTRAIT, 1, 2, 24103, 30002, 314, (210, 297), (155.52, 107.56), [27.24], None),
          (LANDSCAPE, 2, 2, 24106, 30003, 314, (297, 210), (126.52, 96.4), [27, 157], 8.6),
          (LANDSCAPE, 2, 2, 24104, 30005, 306, (140.8, 99.6), (54.9, 40.5), [15.5, 70.4], 9.3),
          (LANDSCAPE, 4, 4, 24105, 30004, 306, (140.8, 99.6), (27, 20), [16, 43.4, 70.4, 97.8], 9.8)]


def dots(mm, dpi):
    return math.trunc(mm * dpi / 25.4)


def glossary():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "..", "libs", "glossary", "glossary.tsv")
    texts = {}
    for line in open(path, encoding="utf-8", errors="replace"):
        cols = line.rstrip("\n").split("\t")
        if len(cols) > 1 and cols[0].isdigit():
            texts[int(cols[0])] = cols[1]
    return texts


def sheet_dots(entry):
    orient, cols, rows, pic, name, dpi, sheet, cell, xs, y0 = entry
    if y0 is None:
        ys = [32.22, 157.22]
    else:
        ys = [y0 + r * cell[1] for r in range(rows)]
    pos = [(dots(xs[c], dpi), dots(ys[r], dpi)) for r in range(rows) for c in range(cols)]
    return [dots(sheet[0], dpi), dots(sheet[1], dpi), dots(cell[0], dpi), dots(cell[1], dpi), cols * rows], pos


def standard_cells(C, R, page, printable, phys, dpi, size):
    W = printable[2] - printable[0]
    H = printable[3] - printable[1]
    ux, uy = W / (21 * C - 1), H / (21 * R - 1)
    cw, ch = 20 * ux, 20 * uy
    if cw / 4 > ch / 3:
        bh, bw = ch, ch * 4 / 3
    else:
        bw, bh = cw, cw * 3 / 4
    sx = (page[2] - page[0]) / phys[0]
    sy = (page[3] - page[1]) / phys[1]
    mm = (bw / sx / dpi[0] * 25.4, bh / sy / dpi[1] * 25.4)
    if size[0] > 0:
        bw = min(bw, dots(size[0], dpi[0]) * sx)
        bh = min(bh, dots(size[1], dpi[1]) * sy)
    spx, spy = cw - bw, ch - bh
    A, B = spx + ux, spy + uy
    out = []
    for r in range(R):
        for c in range(C):
            left = printable[0] + math.trunc(c * (cw + ux)) + math.trunc(spx / 2)
            top = printable[1] + math.trunc(r * (ch + uy)) + math.trunc(spy / 2)
            box = [left, top, left + math.trunc(bw), top + math.trunc(bh)]
            if C > 1 and R > 1:
                if A > B:
                    d = math.trunc(((C + 1) / 2 - (c + 1)) * (A - B))
                    box[0] += d
                    box[2] += d
                elif A < B:
                    d = math.trunc(((R + 1) / 2 - (r + 1)) * (B - A))
                    box[1] += d
                    box[3] += d
            out.append(tuple(box))
    return out, mm


def rects(nums):
    return [tuple(nums[i:i + 4]) for i in range(0, len(nums), 4)]


def main():
    lines = [l.split() for l in open(os.path.join(sys.argv[1], "out", "layouts.txt"))]
    names = glossary()
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    std = [l for l in lines if l[0] == "standard"]
    check([tuple(map(int, l[2:6])) + (int(l[6]),) for l in std] == [e + (0,) for e in STANDARD], "standard table")
    pre = [l for l in lines if l[0] == "precut"]
    check(len(pre) == 4, "four sheets")
    for l, e in zip(pre, PRECUT):
        check(tuple(map(int, l[2:7])) == e[:4] + (1,), "precut entry %s" % l[1])
        check(l[7] == names[e[4]], "sheet name %s: %s" % (l[1], l[7]))
        want, pos = sheet_dots(e)
        got = list(map(int, l[8:13]))
        check(got == want, "sheet %s dots %s, want %s" % (l[1], got, want))
        gp = list(map(int, l[13:]))
        check([tuple(gp[i:i + 2]) for i in range(0, len(gp), 2)] == pos, "sheet %s positions" % l[1])

    sheets = {int(l[1]): list(map(int, l[8:])) for l in pre}
    counted = 0
    for l in lines:
        if l[:2] == ["cells", "standard"]:
            i, name = int(l[2]), l[3]
            phys = (int(l[4]), int(l[5]))
            dpi = (int(l[6]), int(l[7]))
            size = (float(l[8]), float(l[9]))
            mm = (float(l[10]), float(l[11]))
            nums = list(map(int, l[12:]))
            page, printable, cells = tuple(nums[0:4]), tuple(nums[4:8]), rects(nums[8:])
            _, C, R, _ = STANDARD[i]
            want, want_mm = standard_cells(C, R, page, printable, phys, dpi, size)
            tag = "layout %d on %s %s size %s" % (i, name, page, size)
            check(cells == want, "%s: %s, want %s" % (tag, cells, want))
            check(all(abs(a - b) < 1e-3 for a, b in zip(mm, want_mm)), "%s: box %s mm, want %s" % (tag, mm, want_mm))
            sx = (page[2] - page[0]) / phys[0]
            printer = sx == 1.0
            if size[0] == 0 and i == 0:
                # One box touching the tighter pair of printable edges, centred between the others.
                b = cells[0]
                tb = b[1] == printable[1] and abs(b[3] - printable[3]) <= 1
                lr = b[0] == printable[0] and abs(b[2] - printable[2]) <= 1
                check(tb or lr, "%s: 1x1 touches no edge pair" % tag)
                check(abs((b[0] - printable[0]) - (printable[2] - b[2])) <= 2 and
                      abs((b[1] - printable[1]) - (printable[3] - b[3])) <= 2, "%s: 1x1 not centred" % tag)
                check(abs((b[2] - b[0]) * 3 - (b[3] - b[1]) * 4) <= 4, "%s: 1x1 not 4:3" % tag)
            if C > 1 and R > 1 and size[0] == 0:
                across = cells[1][0] - cells[0][2]
                down = cells[C][1] - cells[0][3]
                check(abs(across - down) <= 2, "%s: gaps %d across, %d down" % (tag, across, down))
            if size[0] > 0 and printer:
                # A size only shrinks the box: to the size where it fits, else not at all.
                free, _ = standard_cells(C, R, page, printable, phys, dpi, (0, 0))
                for b, fb in zip(cells, free):
                    for got, room, mm_ in ((b[2] - b[0], fb[2] - fb[0], size[0] * dpi[0] / 25.4),
                                           (b[3] - b[1], fb[3] - fb[1], size[1] * dpi[1] / 25.4)):
                        check(abs(got - min(room, mm_)) <= 1, "%s: box %s, free %s" % (tag, b, fb))
            counted += 1
        elif l[:2] == ["cells", "precut"]:
            i = int(l[2])
            nums = list(map(int, l[3:]))
            page, cells = tuple(nums[0:4]), rects(nums[4:])
            sw, sh, cw, ch, n = sheets[i][:5]
            pos = sheets[i][5:]
            sx, sy = (page[2] - page[0]) / sw, (page[3] - page[1]) / sh
            want = []
            for k in range(n):
                x = page[0] + math.trunc(pos[2 * k] * sx)
                y = page[1] + math.trunc(pos[2 * k + 1] * sy)
                want.append((x, y, x + math.trunc(cw * sx), y + math.trunc(ch * sy)))
            check(cells == want, "sheet %d on %s: %s, want %s" % (i, page, cells, want))
            counted += 1
    check(counted == 3 * 7 * 2 * 3 + 4 * 2, "%d cell lines" % counted)
    for f in failures:
        print("FAIL:", f)
    print("layouts: %d cell lines, %d failures" % (counted, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
