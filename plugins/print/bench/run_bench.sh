#!/usr/bin/env bash
# Print benchmark: a 12-megapixel camera JPEG (orientation 6) printed on an
# A4 page of the PDF queue by the print job, next to ImageMagick composing
# the same page (turned upright, fitted into A4 at 300 dpi, centred) as raw
# pixels (PPM) and as a PNG (the system's ImageMagick policy refuses to
# write PDF). The print job and the PPM page take turns, round after round,
# so that both see the same load; the fastest and the median of each are
# shown, with the machine's load before and after the rounds.
# Usage: run_bench.sh BUILD_DIR [ROUNDS]   (after a build)
set -uo pipefail
BUILD=$(cd "$1" && pwd)
ROUNDS=${2:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../../tools/wine-env.sh" "$BUILD"
source "$HERE/../../../tools/bench-env.sh"
source "$HERE/../../../tools/print-queue.sh"
DIR="$BUILD/tests/hardcopy"
PIC="$DIR/bench_12mp.jpg"
if [ ! -f "$PIC" ]; then
  convert -size 4000x3000 plasma:fractal -blur 0x2 -quality 92 "$PIC"
  exiftool -q -overwrite_original -Orientation#=6 "$PIC"
fi
kem_print_queue_join
kem_prefix_enter
bench_display "$BUILD/tests/bench-display"
finish() { kem_prefix_leave; kem_print_queue_leave; [ -n "${BENCH_XVFB:-}" ] && kill "$BENCH_XVFB" 2>/dev/null; }
trap finish EXIT

compose() {
  convert "$PIC" -auto-orient -resize 2479x3508 -background white -gravity center -extent 2479x3508 \
    -density 300 -units PixelsPerInch "$1"
}
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
load() { cut -d' ' -f1 /proc/loadavg; }
print_best= ppm_best= print_all=() ppm_all=()
load_before=$(load)
for round in $(seq "$ROUNDS"); do
  out=$(cd "$DIR" && "$KEM_WINE" hardcopy_bench.exe 'fixtures\..\bench_12mp.jpg' 1 </dev/null 2>/dev/null | tr -d '\r')
  t=$(echo "$out" | sed -n 's/.*fastest \([0-9]*\) ms.*/\1/p')
  [ -n "$t" ] || { echo "the print job failed: $out"; exit 1; }
  t0=$(now); compose "$BUILD/bench_page.ppm"; t1=$(now)
  p=$(printf '%.0f' "$(ms "$t0" "$t1")")
  echo "round $round: print $t ms, PPM page $p ms"
  print_best=$(best "$print_best" "$t")
  ppm_best=$(best "$ppm_best" "$p")
  print_all+=("$t") ppm_all+=("$p")
done
load_after=$(load)
rm -f "$BUILD/bench_page.ppm"
png_best=
for i in 1 2 3; do
  t0=$(now); compose "$BUILD/bench_page.png"; t1=$(now)
  png_best=$(best "$png_best" "$(printf '%.0f' "$(ms "$t0" "$t1")")")
done
rm -f "$BUILD/bench_page.png"
print_median=$(median "${print_all[@]}") ppm_median=$(median "${ppm_all[@]}")
echo "load (1 minute) $load_before before the rounds, $load_after after"
echo "print to the end of the document: fastest $print_best ms, median $print_median ms"
echo "ImageMagick PPM page: fastest $ppm_best ms, median $ppm_median ms; PNG page: fastest $png_best ms"
echo "print / PPM page: fastest $(echo "scale=2; $print_best / $ppm_best" | bc)x," \
  "median $(echo "scale=2; $print_median / $ppm_median" | bc)x"
exit 0
