#!/usr/bin/env bash
# Runs photo_bench beside ImageMagick on a 12-megapixel JPEG (4000 x 3000):
# the editor opens it, turns it a quarter, undoes, redoes and saves it;
# ImageMagick reads, turns and writes it. Prints both.
#   editors/photo/bench/run_bench.sh [build folder]
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
DIR=$BUILD/tests/photo
pic=$DIR/bench/big.jpg
mkdir -p "$DIR/bench"
if [ ! -f "$pic" ]; then
  convert -size 4000x3000 plasma:fractal -seed 34 -quality 91 "$pic"
  exiftool -q -overwrite_original -Make=Lumetra "-DateTimeOriginal=2026:05:06 10:00:00" "$pic"
fi
cp "$pic" "$DIR/bench/edit.jpg"
echo "== ImageMagick: read, turn 90, write (quality 91)"
start=$(date +%s.%N)
convert "$pic" -rotate 90 -quality 91 "$DIR/bench/im.jpg"
end=$(date +%s.%N)
im=$(python3 -c "print('%.3f' % ($end - $start))")
echo "imagemagick $im s"
echo "== picture editor"
cd "$DIR"
out=$(xvfb-run -a "$SRC/tools/wine-exec" "$BUILD" "$DIR/photo_bench.exe" 'bench\edit.jpg' 2>/dev/null | tr -d '\r')
echo "$out"
total=$(echo "$out" | awk '/open\+turn\+save/{print $2}')
undo=$(echo "$out" | awk '/^undo/{print $2}')
redo=$(echo "$out" | awk '/^redo/{print $2}')
python3 - "$im" "$total" "$undo" "$redo" <<'PY'
import sys
im, total, undo, redo = map(float, sys.argv[1:])
print("open+turn+save / ImageMagick: %.2fx (goal 1.5x)" % (total / im))
print("undo / ImageMagick: %.3fx, redo / ImageMagick: %.3fx (goal 0.1x)" % (undo / im, redo / im))
PY
