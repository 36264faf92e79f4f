#!/usr/bin/env bash
# Wallpaper benchmark: Apply of a wallpaper with two 12-megapixel pictures,
# a text and a tiled background on a 1920 x 1080 screen of its own Xvfb,
# from the Apply call to the registry value (hardcopy_wallbench.exe), next
# to ImageMagick composing the same layers (tile, the pictures filling the
# areas through the soft oval mask, the text) and writing the 24-bit BMP,
# in the same run. Usage: wallbench.sh BUILD_DIR (after a build).
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../../.." && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
DIR="$BUILD/tests/hardcopy"
PIC1="$DIR/bench_12mp_upright.jpg"
PIC2="$DIR/bench_12mp_second.jpg"
[ -f "$PIC1" ] || convert -size 4000x3000 plasma:fractal -blur 0x2 -quality 92 "$PIC1"
[ -f "$PIC2" ] || convert -size 4000x3000 gradient:orange-navy -swirl 90 -quality 92 "$PIC2"
WORK=$(mktemp -d)
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 & XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
kem_prefix_enter
cleanup() { kem_prefix_leave; kill "$XVFB"; rm -rf "$WORK"; }
trap cleanup EXIT
echo "== Apply in the wallpaper page (Wine), 1920x1080"
for i in 1 2 3; do
  ( cd "$DIR" && WINEDEBUG=-all "$KEM_WINE" wallbench.exe 'wallbench\Templates\Wallpaper\wall2.ktp' \
      bench_12mp_upright.jpg bench_12mp_second.jpg </dev/null 2>/dev/null | tr -d '\r' | head -1 )
done
echo "== ImageMagick composing the same layers and writing the BMP, one thread"
eval "$(python3 - "$SRC" "$WORK" <<'PY'
import os, sys
src, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(src, "plugins", "print", "bench"))
from benchlayers import draw_layers, open_data
m, data = open_data(src)
ini = m.read_ini(os.path.join(src, "plugins", "print", "bench", "wall2.ini"))
sky = m.read_ini(os.path.join(data, "Materials", "Background2", "Type2", "sky.ini"))
draw_layers(m, data, work, (("TILE", sky.get("Background", "ImageName")), ("MASK", ini.get("Photo", "MaskName"))))
w, h = 1920, 1080
pw, ph = ini.getint("Template", "Width"), ini.getint("Template", "Height")
s = max(w / pw, h / ph)
ox, oy = int((w - s * pw) / 2), int((h - s * ph) / 2)
for i in (1, 2):
    x, y = ini.getint("Photo", "PointX_%02d" % i), ini.getint("Photo", "PointY_%02d" % i)
    sx, sy = ini.getint("Photo", "SizeX_%02d" % i), ini.getint("Photo", "SizeY_%02d" % i)
    print("A%d=+%d+%d" % (i, int(s * x) + ox, int(s * y) + oy))
    print("A%dS=%dx%d" % (i, int(s * sx), int(s * sy)))
PY
)"
best=
for i in 1 2 3; do
  t0=$(date +%s.%N)
  convert -limit thread 1 -size 1920x1080 tile:"$TILE" \
    \( "$PIC1" -resize "$A1S^" -gravity center -extent "$A1S" \( "$MASK" -resize "$A1S!" -negate \) \
       -alpha off -compose CopyOpacity -composite \) -compose Over -gravity northwest -geometry "$A1" -composite \
    \( "$PIC2" -resize "$A2S^" -gravity center -extent "$A2S" \( "$MASK" -resize "$A2S!" -negate \) \
       -alpha off -compose CopyOpacity -composite \) -compose Over -gravity northwest -geometry "$A2" -composite \
    -fill white -pointsize 48 -annotate +120+120 "Lumetra Duvuzo" -alpha off -type TrueColor \
    BMP3:"$WORK/wallpaper.bmp"
  t1=$(date +%s.%N)
  ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b-a)*1000 }')
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "ImageMagick wallpaper (1920x1080, composed and written): fastest of 3: $best ms"
identify "$WORK/wallpaper.bmp"
exit 0
