#!/usr/bin/env python3
"""Makes the pictures the effect tests read, and ImageMagick's rendering of
each effect on them.

usage: make_effect_pictures.py OUTDIR

Sources: ImageMagick's built-in photo ("rose") and a colour gradient (hue
across, lightness down), odd sizes. NAME.rgb holds a source as 8-bit red,
green, blue; NAME.CASE.rgb ImageMagick's result of one effect on it;
list.txt has a line "NAME<TAB>width<TAB>height<TAB>CASE<TAB>effect<TAB>p1
<TAB>p2<TAB>p3" for each (the effect's parameters as its atoms carry them).
"""
import colorsys
import os
import subprocess
import sys



def modulate_hue(hue):
    """ImageMagick's -modulate hue percentage for the effect's hue (a turn
    of 5 hue / 3 percent of a half turn). A turn back is given as the same
    turn forward: ImageMagick's HSL to RGB makes black of a hue that lands
    a hair below 0 (a reddish pixel turned back to red)."""
    percent = 100 + 5 * hue / 3
    while percent < 100:
        percent += 200
    return percent


CASES = []   # (case, effect, (p1, p2, p3), ImageMagick options)
for k in (3, 7, 15):
    r = (k - 1) // 2
    CASES.append((f"blur{k}", "blur", (k, 0, 0), ["-blur", f"{r}x{k / 4}"]))
    CASES.append((f"shrp{k}", "shrp", (k, 0, 0), ["-unsharp", f"{r}x{k / 4}+1+0"]))
    CASES.append((f"edge{k}", "edge", (k, 0, 0), ["-edge", str(r)]))
for h, s, l in ((20, 150, 80), (-60, 0, 130), (60, 200, 200), (-37, 60, 40), (-10, 130, 90), (0, 100, 100)):
    CASES.append((f"hslb{h}_{s}_{l}", "hslb", (h, s, l), ["-modulate", f"{l},{s},{modulate_hue(h)}"]))
for b, c in ((30, -20), (-50, 60), (100, 100), (0, 0)):
    CASES.append((f"brco{b}_{c}", "brco", (b, c, 0), ["-brightness-contrast", f"{b}x{c}"]))
for rm, gm, bm in ((50, 120, 200), (100, 100, 100)):
    CASES.append((f"rgbb{rm}_{gm}_{bm}", "rgbb", (rm, gm, bm),
                  ["-channel", "R", "-evaluate", "multiply", str(rm / 100), "-channel", "G", "-evaluate", "multiply",
                   str(gm / 100), "-channel", "B", "-evaluate", "multiply", str(bm / 100), "+channel"]))
for t in (0, 60, 150):
    CASES.append((f"tint{t}", "tint", (t, 0, 0), ["-fill", "rgb(151,136,116)", "-tint", str(t)]))


def gradient(w, h):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            r, g, b = colorsys.hls_to_rgb(x / w, 0.05 + 0.9 * y / (h - 1), 1.0 if x % 9 else 0.4)
            out += bytes(round(v * 255) for v in (r, g, b))
    return bytes(out)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    subprocess.run(["convert", "rose:", "-depth", "8", "rgb:rose.rgb"], check=True)
    sources = {"rose": (70, 46), "grad": (61, 37)}
    open("grad.rgb", "wb").write(gradient(*sources["grad"]))
    lines = []
    for name, (w, h) in sources.items():
        for case, effect, p, opts in CASES:
            subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", f"rgb:{name}.rgb", *opts, "-depth", "8",
                            f"rgb:{name}.{case}.rgb"], check=True)
            lines.append("\t".join([name, str(w), str(h), case, effect] + [str(v) for v in p]))
    open("list.txt", "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
