"""Builds the shipped materials (.kmt) and print templates (.ktp).

Every "<name>.ini" under SRC/Materials and SRC/Templates becomes
OUT/Materials/.../<name>.kmt or OUT/Templates/.../<name>.ktp: a 32-bit
resource-only library without entry point that holds the INI text as the
TEXT resource IDR_MTRL_MTRLDATA or IDR_TMPL_TMPLDATA and every picture the
text names, drawn from its recipe in SRC/pictures.ini (bitmap resources; a
background of Format 2 as a "JPEG" resource made by ImageMagick; "bits=1"
for a black and white picture; "kind=none" for a name left out of the
file).

usage: make_print_data.py SRC OUT WINDRES LD WORK
"""
import configparser
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bmprows import write_bmp  # noqa: E402

PICTURE_KEYS = ("SampleImageName", "ImageName", "MaskName", "FrameMaskName", "PhotoMaskName")


def colour(text):
    text = text.strip().lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def inside(shape, x, y, w, h, border=0):
    """Whether the pixel centre lies inside the shape drawn in w x h, shrunk by border."""
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    rx, ry = w / 2.0 - border, h / 2.0 - border
    if rx <= 0 or ry <= 0:
        return False
    dx, dy = (x - cx) / rx, (y - cy) / ry
    if shape == "rect":
        return abs(dx) <= 1 and abs(dy) <= 1
    if shape == "oval":
        return dx * dx + dy * dy <= 1
    if shape == "round":
        r = 0.35
        qx, qy = max(abs(dx) - (1 - r), 0), max(abs(dy) - (1 - r), 0)
        return abs(dx) <= 1 and abs(dy) <= 1 and qx * qx + qy * qy <= r * r
    if shape == "star":
        a = math.atan2(dy, dx)
        d = math.hypot(dx, dy)
        k = (a + math.pi / 2) % (2 * math.pi / 5) / (2 * math.pi / 5)
        edge = 0.45 + 0.55 * abs(1 - 2 * k)
        return d <= edge
    if shape == "heart":
        X, Y = dx * 1.25, -dy * 1.25 + 0.25
        return (X * X + Y * Y - 1) ** 3 - X * X * Y ** 3 <= 0
    raise ValueError("unknown shape " + shape)


def draw(recipe, path):
    kind = recipe["kind"]
    w, h = (int(v) for v in recipe["size"].split("x"))
    shape = recipe.get("shape", "rect")
    c1 = colour(recipe.get("colour", "000000"))
    c2 = colour(recipe.get("colour2", "ffffff"))
    border = int(recipe.get("border", "0"))
    black, white = (0, 0, 0), (255, 255, 255)
    if kind == "gradient" and path.endswith(".jpg"):
        subprocess.run(["convert", "-size", "%dx%d" % (w, h), "gradient:#%02x%02x%02x-#%02x%02x%02x" % (c1 + c2),
                        "-quality", "92", path], check=True)
        return
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if kind == "gradient":
                v = mix(c1, c2, y / max(h - 1, 1))
            elif kind == "tile":
                v = c1 if ((x * 4 // w) + (y * 4 // h)) % 2 == 0 else c2
            elif kind == "frame":       # colour on the ring, black where transparent
                v = c1 if not inside(shape, x, y, w, h, border) else black
                if v != black and (x + y) % 8 < 4:
                    v = c2
            elif kind == "framemask":   # black where the frame shows
                v = black if not inside(shape, x, y, w, h, border) else white
            elif kind == "photomask":   # black where the picture shows; grey at a soft edge
                soft = int(recipe.get("soft", "0"))
                if soft:
                    steps = [inside(shape, x, y, w, h, border + s) for s in range(soft + 1)]
                    g = 255 - int(255 * sum(steps) / (soft + 1))
                    v = (g, g, g)
                else:
                    v = black if inside(shape, x, y, w, h, border) else white
            elif kind == "picture":     # a shape on black (stamp or calendar cell picture)
                v = mix(c1, c2, y / max(h - 1, 1)) if inside(shape, x, y, w, h) else black
            elif kind == "mask":        # black where the picture shows
                v = black if inside(shape, x, y, w, h) else white
            elif kind == "sample":
                v = c1 if inside(shape, x, y, w, h, border) else c2
            else:
                raise ValueError("unknown kind " + kind)
            row.append(v)
        rows.append(row)
    if recipe.get("bits", "24") == "1":     # black and white only
        write_bmp(path, w, h, [[0 if v == black else 1 for v in row] for row in rows], 1)
    else:
        write_bmp(path, w, h, rows, 24)


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="ascii") as f:
        parser.read_file(f)
    return parser


def pictures_of(ini):
    """(name, format) of every picture the text names."""
    names = []
    for section in ini.sections():
        for key in PICTURE_KEYS:
            name = ini.get(section, key, fallback="").strip()
            if not name:
                continue
            jpeg = section == "Background" and key == "ImageName" and ini.get(section, "Format", fallback="1") == "2"
            if (name, jpeg) not in names:
                names.append((name, jpeg))
    return names


def rc_string(path):
    return '"' + path.replace("\\", "/") + '"'


def main():
    src, out, windres, ld, work = sys.argv[1:6]
    recipes = read_ini(os.path.join(src, "pictures.ini"))
    pictures = os.path.join(work, "pictures")
    os.makedirs(pictures, exist_ok=True)
    made = {}
    for kind, ext, resource in (("Materials", ".kmt", "IDR_MTRL_MTRLDATA"), ("Templates", ".ktp", "IDR_TMPL_TMPLDATA")):
        for folder, _, files in os.walk(os.path.join(src, kind)):
            for name in sorted(files):
                if not name.endswith(".ini"):
                    continue
                source = os.path.join(folder, name)
                relative = os.path.relpath(source, src)
                lines = ["%s TEXT %s" % (resource, rc_string(os.path.abspath(source)))]
                for picture, jpeg in pictures_of(read_ini(source)):
                    if picture not in recipes:
                        sys.exit("%s: no recipe for picture %s" % (relative, picture))
                    if recipes[picture]["kind"] == "none":     # named, but left out of the file
                        continue
                    file = os.path.join(pictures, picture + (".jpg" if jpeg else ".bmp"))
                    if file not in made:
                        draw(recipes[picture], file)
                        made[file] = True
                    lines.append("%s %s %s" % (picture, "JPEG" if jpeg else "BITMAP", rc_string(os.path.abspath(file))))
                stem = os.path.splitext(relative)[0]
                rc = os.path.join(work, stem + ".rc")
                obj = os.path.join(work, stem + ".res.o")
                target = os.path.join(out, stem + ext)
                os.makedirs(os.path.dirname(rc), exist_ok=True)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(rc, "w") as f:
                    f.write("\n".join(lines) + "\n")
                subprocess.run([windres, rc, "-O", "coff", "-o", obj], check=True)
                # A library of resources only: no code, no entry point.
                subprocess.run([ld, "--dll", "-e", "0", "-s", "-o", target, obj], check=True)


if __name__ == "__main__":
    main()
