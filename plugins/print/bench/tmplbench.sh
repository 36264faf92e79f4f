#!/usr/bin/env bash
# Template page benchmark: the shipped album page with a 12-megapixel
# picture in its masked area and under the oval frame, drawn at 300 and
# 600 dpi as the print job draws it (hardcopy_tmplbench.exe), next to
# ImageMagick composing the same layers at 600 dpi on one thread, in the
# same run. Usage: tmplbench.sh BUILD_DIR (after a build).
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../../.." && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
DIR="$BUILD/tests/hardcopy"
PIC="$DIR/bench_12mp_upright.jpg"
[ -f "$PIC" ] || convert -size 4000x3000 plasma:fractal -blur 0x2 -quality 92 "$PIC"
WORK=$(mktemp -d)
XVFB=
if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 & XVFB=$!
  read -r n <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$n"
fi
kem_prefix_enter
cleanup() { kem_prefix_leave; [ -n "$XVFB" ] && kill "$XVFB"; rm -rf "$WORK"; }
trap cleanup EXIT
for dpi in 300 600; do
  echo "== the page drawn as the print job draws it (Wine), $dpi dpi"
  ( cd "$DIR" && WINEDEBUG=-all "$KEM_WINE" tmplbench.exe 'bench_12mp_upright.jpg' $dpi 3 </dev/null 2>/dev/null |
    tr -d '\r' )
done
echo "== ImageMagick composing the same layers, 600 dpi, one thread"
# The geometry and the pictures from the template's source.
eval "$(python3 - "$SRC" "$WORK" <<'PY'
import os, sys
src, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(src, "plugins", "print", "bench"))
from benchlayers import draw_layers, open_data
m, data = open_data(src)
ini = m.read_ini(os.path.join(data, "Templates", "Album", "Portrait", "album2p.ini"))
frame = m.read_ini(os.path.join(data, "Materials", "Frame", "Type1", "oval.ini"))
draw_layers(m, data, work, (("TILE", ini.get("Background", "ImageName")), ("MASK", ini.get("Photo", "MaskName")),
                            ("FRAME", frame.get("Frame", "ImageName")),
                            ("FRAMEMASK", frame.get("Frame", "FrameMaskName")),
                            ("PHOTOMASK", frame.get("Frame", "PhotoMaskName"))))
w, h = int(8.27 * 600), int(11.69 * 600)
s = max(w / ini.getint("Template", "Width"), h / ini.getint("Template", "Height"))
print("PAGE=%dx%d" % (w, h))
for i in (1, 2):
    x, y = ini.getint("Photo", "PointX_%02d" % i), ini.getint("Photo", "PointY_%02d" % i)
    sx, sy = ini.getint("Photo", "SizeX_%02d" % i), ini.getint("Photo", "SizeY_%02d" % i)
    print("A%d=%dx%d+%d+%d" % (i, int(s * sx), int(s * sy), int(s * x), int(s * y)))
    print("A%dS=%dx%d" % (i, int(s * sx), int(s * sy)))
PY
)"
best=
for i in 1 2 3; do
  t0=$(date +%s.%N)
  convert -limit thread 1 -size $PAGE tile:"$TILE" \
    \( "$PIC" -resize "$A1S^" -gravity center -extent "$A1S" \) \
    \( "$MASK" -resize "$A1S!" -negate \) -gravity northwest -geometry "+${A1#*+}" -composite \
    \( "$PIC" -resize "$A2S^" -gravity center -extent "$A2S" \( "$PHOTOMASK" -resize "$A2S!" -negate \) \
       -alpha off -compose CopyOpacity -composite \) -compose Over -gravity northwest -geometry "+${A2#*+}" -composite \
    \( "$FRAME" -resize "$A2S!" \( "$FRAMEMASK" -resize "$A2S!" -negate \) -alpha off -compose CopyOpacity \
       -composite \) -compose Over -geometry "+${A2#*+}" -composite \
    null:
  t1=$(date +%s.%N)
  ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b-a)*1000 }')
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "ImageMagick page ($PAGE, composed, not written): fastest of 3: $best ms"
exit 0
