#!/usr/bin/env bash
# Develops a 12-megapixel camera raw file (12-bit packed, as the camera
# writes it, and the same picture as 16-bit samples) with the benchmark
# program, and beside it lets ImageMagick do comparable work on the same
# amount of pixels on one core: a 16-bit 4000 x 3000 picture read, a 4 x 4
# convolution, a colour matrix and a tone curve, written as 8-bit RGB.
# usage: run_bench.sh [BUILD_DIR]   (after a build; the files are made once)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
DIR=$BUILD/bench/camraw
mkdir -p "$DIR"
HERE=$SRC/plugins/import/camraw
[ -f "$DIR/big12.krf" ] || python3 "$HERE/tests/make_krf.py" --big "$DIR/big12.krf" 4000 3000
[ -f "$DIR/big16.krf" ] || python3 "$HERE/tests/make_krf.py" --big16 "$DIR/big16.krf" 4000 3000
cd "$DIR"
source "$SRC/tools/wine-env.sh" "$BUILD"
"$KEM_WINESERVER" -p 2>/dev/null || true
"$KEM_WINE" cmd /c exit >/dev/null 2>&1 || true
echo "== 12-bit packed file ($(du -h big12.krf | cut -f1))"
/usr/bin/time -f "whole Wine process: peak resident %M KB" "$KEM_WINE" "$BUILD/tests/camraw_bench.exe" big12.krf 3 big12.bmp
echo "== 16-bit file ($(du -h big16.krf | cut -f1))"
/usr/bin/time -f "whole Wine process: peak resident %M KB" "$KEM_WINE" "$BUILD/tests/camraw_bench.exe" big16.krf 3

[ -f grey16.pgm ] || convert -size 4000x3000 -depth 16 gradient: grey16.pgm
echo "== ImageMagick, one thread, same pixel count"
/usr/bin/time -f "convert: %e s, peak %M KB" convert -limit thread 1 grey16.pgm \
  -morphology Convolve '4x4: 0.0625,0.1875,0.1875,0.0625 0.1875,0.5626,0.5626,0.1875 0.1875,0.5626,0.5626,0.1875 0.0625,0.1875,0.1875,0.0625' \
  -colorspace sRGB -color-matrix '1.17 -0.12 -0.05 -0.08 1.13 -0.05 -0.02 -0.16 1.18' \
  -sigmoidal-contrast 3,50% -depth 8 out.ppm
