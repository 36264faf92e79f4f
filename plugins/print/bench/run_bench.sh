#!/usr/bin/env bash
# Print benchmark: a 12-megapixel camera JPEG (orientation 6) printed on an
# A4 page of the PDF queue by the print job, next to ImageMagick composing
# the same page (turned upright, fitted into A4 at 300 dpi, centred, written
# as a PNG: the system's ImageMagick policy refuses to write PDF), in the
# same run. Usage: run_bench.sh BUILD_DIR
# (after a build; starts the spooler and the display it needs when none runs).
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../../tools/wine-env.sh" "$BUILD"
DIR="$BUILD/tests/hardcopy"
PIC="$DIR/bench_12mp.jpg"
if [ ! -f "$PIC" ]; then
  convert -size 4000x3000 plasma:fractal -blur 0x2 -quality 92 "$PIC"
  exiftool -q -overwrite_original -Orientation#=6 "$PIC"
fi
CUPSD=
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  cupsd -f </dev/null >/dev/null 2>&1 & CUPSD=$!
  for i in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
fi
lpstat -p PDF >/dev/null 2>&1 || lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=A4
lpadmin -d PDF
XVFB=
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & XVFB=$!
  export DISPLAY=:77
  sleep 1
fi
echo "== the print job (Wine)"
( cd "$DIR" && "$KEM_WINE" hardcopy_bench.exe 'fixtures\..\bench_12mp.jpg' 3 </dev/null 2>/dev/null | tr -d '\r' )
echo "== ImageMagick composing the page"
# As a PNG page (compressed) and as a PPM page (raw pixels).
for ext in png ppm; do
  best=
  for i in 1 2 3; do
    t0=$(date +%s.%N)
    convert "$PIC" -auto-orient -resize 2479x3508 -background white -gravity center -extent 2479x3508 \
      -density 300 -units PixelsPerInch "$BUILD/bench_page.$ext"
    t1=$(date +%s.%N)
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b-a)*1000 }')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$ext page: fastest of 3: $best ms"
  rm -f "$BUILD/bench_page.$ext"
done
[ -n "$XVFB" ] && kill "$XVFB"
[ -n "$CUPSD" ] && kill "$CUPSD"
"$KEM_WINESERVER" -k 2>/dev/null || true
exit 0
