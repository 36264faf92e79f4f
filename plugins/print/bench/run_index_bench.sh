#!/usr/bin/env bash
# Index print benchmark: N camera JPEGs of 12 megapixels (copies of one
# picture, so every decode costs the same) at 4 x 6 on A4 of the PDF queue,
# from adding them to the end of the document, next to ImageMagick's
# montage of the same files to the same pages (4 x 6 tiles of the same
# boxes on A4 at 300 dpi, written as PNG pages), one thread, same run.
# Usage: run_index_bench.sh BUILD_DIR [N]   (after a build)
set -uo pipefail
BUILD=$(cd "$1" && pwd)
N=${2:-100}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../../tools/wine-env.sh" "$BUILD"
DIR="$BUILD/tests/hardcopy"
PICS="$DIR/bench_index"
mkdir -p "$PICS"
if [ ! -f "$PICS/source.jpeg" ]; then
  convert -size 4000x3000 plasma:fractal -blur 0x2 -quality 92 "$PICS/source.jpeg"
fi
for i in $(seq -w 1 "$N"); do [ -f "$PICS/p$i.jpg" ] || cp "$PICS/source.jpeg" "$PICS/p$i.jpg"; done
source "$HERE/../../../tools/bench-env.sh"
source "$HERE/../../../tools/print-queue.sh"
kem_print_queue_join
kem_prefix_enter
bench_display "$BUILD/tests/bench-display"
finish() { kem_prefix_leave; kem_print_queue_leave; [ -n "${BENCH_XVFB:-}" ] && kill "$BENCH_XVFB" 2>/dev/null; }
trap finish EXIT
echo "== Index print (Wine, one thread of work)"
( cd "$DIR" && "$KEM_WINE" hardcopy_index_bench.exe 'bench_index' </dev/null 2>/dev/null | tr -d '\r' )
echo "== ImageMagick montage of the same files"
# The 4 x 6 grid of A4 portrait at 300 dpi: cells 597 x 561 dots one unit
# (29 x 28 dots) apart; the pictures fitted into 4:3 boxes of 597 x 448.
OUT="$BUILD/bench_montage"
mkdir -p "$OUT"
t0=$(date +%s.%N)
# Each file is decoded whole and shrunk as it is read ("[597x448]"), so
# the montage holds small tiles only.
MAGICK_THREAD_LIMIT=1 montage "$PICS/p*.jpg[597x448]" -tile 4x6 -geometry 597x448+14+56 -background white \
  -density 300 -units PixelsPerInch "$OUT/page_%d.png"
t1=$(date +%s.%N)
echo "montage: $(ls "$OUT" | wc -l) pages in $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b-a)*1000 }') ms"
rm -rf "$OUT"
exit 0
