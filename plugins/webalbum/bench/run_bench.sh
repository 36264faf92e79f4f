#!/usr/bin/env bash
# Benchmark (not a test) of the HTML album, one thread, in one run:
# - an album of 100 camera JPEGs of 12 megapixels in the four orientations
#   (webalbum_bench album: added, turned, fitted to 800 x 800, thumbnails,
#   pages) beside ImageMagick doing the same turns, resizes and thumbnails;
# - the same files dropped on a canvas until every thumbnail is drawn,
#   beside djpeg decoding the same files;
# - one Refresh of the four-page view of 5 x 5 pages at 1600 x 1200.
# usage: run_bench.sh [BUILD_DIR]   (after a build)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/webalbum
PROGRAM=$BUILD/tests/webalbum/webalbum_bench.exe
[ -f "$PROGRAM" ] || { echo "build first: $PROGRAM is missing" >&2; exit 1; }
command -v djpeg >/dev/null || { echo "djpeg is needed: apt-get install libjpeg-turbo-progs" >&2; exit 1; }
mkdir -p "$BENCH/pictures"
# Ten scenes, each in ten files with the orientations 1, 6, 3, 8 in turn.
for s in $(seq 0 9); do
  base=$BENCH/scene$s.jpg
  [ -f "$base" ] || convert -size 1000x750 plasma:fractal -seed $s -resize 4000x3000! \
    -attenuate 0.4 +noise Gaussian -quality 92 "$base"
  for c in $(seq 0 9); do
    n=$((s * 10 + c))
    f=$BENCH/pictures/p$(printf %03d $n).jpg
    if [ ! -f "$f" ]; then
      cp "$base" "$f"
      exiftool -q -overwrite_original -n -Orientation=$(echo "1 6 3 8" | cut -d' ' -f$((n % 4 + 1))) "$f"
    fi
  done
done
FILES=$(ls "$BENCH"/pictures/p*.jpg)
source "$SRC/tools/wine-env.sh" "$BUILD"
source "$SRC/tools/bench-env.sh"
bench_display "$BENCH"
export MAGICK_THREAD_LIMIT=1
echo "load before: $(uptime)"
cat $FILES > /dev/null

# ImageMagick: each picture upright and fitted into 800 x 800, its 160 x 120
# cell thumbnail and its 88 x 66 page thumbnail on white.
rm -rf "$BENCH/magick"; mkdir -p "$BENCH/magick"
t0=$(now)
for f in $FILES; do
  b=$(basename "$f" .jpg)
  # One decode a picture, as the album makes one.
  convert "$f" -auto-orient \( +clone -resize '800x800>' -quality 75 -write "$BENCH/magick/$b.jpg" +delete \) \
    -thumbnail '160x120>' -write "$BENCH/magick/$b-cell.bmp" \
    -resize 80x60 -background white -gravity center -extent 88x66 "$BENCH/magick/$b-thumb.jpg"
done
t1=$(now)
printf 'ImageMagick, 100 pictures turned, fitted and thumbnailed: %.0f ms\n' "$(ms "$t0" "$t1")"

t0=$(now)
for f in $FILES; do djpeg -outfile /dev/null "$f"; done
t1=$(now)
printf 'djpeg, 100 full decodes: %.0f ms\n' "$(ms "$t0" "$t1")"

WINFILES=()
for f in $FILES; do WINFILES+=("$(winpath "$f")"); done
cd "$BUILD/tests/webalbum"
for mode in album drop refresh; do
  case $mode in
    album) args=(album "$(winpath "$BENCH/album")" "${WINFILES[@]}") ;;
    drop) args=(drop "${WINFILES[@]}") ;;
    refresh) args=(refresh 5 "$(winpath "$BENCH/pictures/p000.jpg")") ;;
  esac
  "$KEM_WINE" "$PROGRAM" "${args[@]}" > "$BENCH/$mode.out" 2>&1 || echo "$mode: exited with $?"
  tr -d '\r' < "$BENCH/$mode.out"
done
echo "load after: $(uptime)"
