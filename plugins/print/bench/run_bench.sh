#!/usr/bin/env bash
# Print benchmark: a 12-megapixel camera JPEG (orientation 6) printed on an
# A4 page of the PDF queue by the print job, next to ImageMagick composing
# the same page (turned upright, fitted into A4 at 300 dpi, centred) as raw
# pixels (PPM) and as a PNG (the system's ImageMagick policy refuses to
# write PDF). The print job and the PPM page take turns, round after round,
# so that both see the same load; the fastest and the median of each are
# shown, with the machine's load before and after the rounds.
# Usage: run_bench.sh BUILD_DIR [ROUNDS]   (after a build)
source "$(dirname "$0")/photo-bench-env.sh" "$@"

compose() {
  convert "$PIC" -auto-orient -resize 2479x3508 -background white -gravity center -extent 2479x3508 \
    -density 300 -units PixelsPerInch "$1"
}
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
