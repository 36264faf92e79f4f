#!/usr/bin/env python3
"""ImageMagick's word on the transitions: the contact-sheet program draws
every transition code of the slide show; step 0 must equal picture A and
the last step picture B (compare -metric AE gives 0); the dissolve at i/n
equals ImageMagick's blend at i/n within 1 in 255; slides and pushes equal
ImageMagick's composites at the offsets the README gives.

usage: check_transitions.py WINE_EXEC BUILD_DIR OUTDIR"""
import math
import os
import subprocess
import sys

W, H = 160, 120
wine_exec, build, out = sys.argv[1:4]
os.makedirs(out, exist_ok=True)
os.chdir(out)


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw)


def rgb(path):
    return run("convert", path, "-depth", "8", "rgb:-").stdout


def ae(a, b):
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return r.stderr.strip()


run("convert", "rose:", "-resize", f"{W}x{H}!", "-depth", "8", "A.png")
run("convert", "-seed", "7", "-size", f"{W}x{H}", "plasma:navy-gold", "-depth", "8", "B.png")
for n in "AB":
    run("convert", f"{n}.png", "-depth", "8", f"rgb:{n}.rgb")
exe = os.path.join(build, "tests", "transition_sheet.exe")
sheet = subprocess.run([wine_exec, build, exe, str(W), str(H), "A.rgb", "B.rgb", ".", "1/3", "1/2"],
                       capture_output=True, text=True)
if sheet.returncode:
    sys.exit("transition_sheet failed: " + sheet.stderr)

bad = 0
codes = [line.split("\t") for line in open("codes.txt").read().splitlines()]
for code, kind, steps, *params in codes:
    first, last = ae(f"{code}.0.bmp", "A.png"), ae(f"{code}.n.bmp", "B.png")
    ok = first == "0" and last == "0"
    bad += not ok
    print(f"{code:>8} {kind} {' '.join(params):24s} step 0 vs A: {first:>6}  step n vs B: {last:>6}  {'ok' if ok else 'DIFFERENT'}")


def blend_check(code, frac, steps):
    i = frac[0] * steps // frac[1]
    ref = rgb_of("convert", "A.png", "B.png", "-compose", "blend", "-define", f"compose:args={100 * i / steps}",
                 "-composite")
    ours = rgb(f"{code}.{frac[0]}_{frac[1]}.bmp")
    return max(abs(x - y) for x, y in zip(ours, ref))


def rgb_of(*args):
    return run(*args, "-depth", "8", "rgb:-").stdout


for code, kind, steps, *params in codes:
    steps = int(steps)
    p = dict(x.split("=") for x in params)
    for frac in ((1, 3), (1, 2)):
        i = frac[0] * steps // frac[1]
        t = i / steps
        ours = f"{code}.{frac[0]}_{frac[1]}.bmp"
        if kind == "dslv":
            worst = blend_check(code, frac, steps)
            ok = worst <= 1
            print(f"{code:>8} dissolve at {i}/{steps}: largest difference from ImageMagick's blend {worst}")
        elif kind == "slid":
            a = int(p["angl"]) / 65536 * math.pi / 180
            sx, sy = math.sin(a), -math.cos(a)
            m = max(abs(sx), abs(sy))
            dx = round((1 - t) * W * sx / m)
            dy = round((1 - t) * H * sy / m)
            ref = rgb_of("convert", "A.png", "B.png", "-geometry", f"{dx:+d}{dy:+d}", "-composite")
            ok = ref == rgb(ours)
            print(f"{code:>8} slide at {i}/{steps}: B at {dx:+d}{dy:+d} {'equals' if ok else 'DIFFERS FROM'} ImageMagick")
        elif kind == "push":
            f = int(p["from"])
            o = round(t * (H if f in (3, 4) else W))
            ax, ay = {1: (o, 0), 2: (-o, 0), 3: (0, o), 4: (0, -o)}[f]
            bx, by = {1: (ax - W, 0), 2: (ax + W, 0), 3: (0, ay - H), 4: (0, ay + H)}[f]
            ref = rgb_of("convert", "-size", f"{W}x{H}", "xc:black", "A.png", "-geometry", f"{ax:+d}{ay:+d}",
                         "-composite", "B.png", "-geometry", f"{bx:+d}{by:+d}", "-composite")
            ok = ref == rgb(ours)
            print(f"{code:>8} push at {i}/{steps}: A at {ax:+d}{ay:+d}, B at {bx:+d}{by:+d} "
                  f"{'equals' if ok else 'DIFFERS FROM'} ImageMagick")
        else:
            continue
        bad += not ok
sys.exit(1 if bad else 0)
