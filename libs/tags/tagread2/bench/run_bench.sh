#!/usr/bin/env bash
# Reads orientation, date taken and the embedded thumbnail of 1,000
# camera-sized Exif JPEGs with tagread2, exiftool -fast and exiv2, makes
# 160 x 120 thumbnails of them, and decodes 12 TIFFs of 4000 x 3000 in six
# layouts with tagread2 and ImageMagick, all in one run on the same files;
# prints the times, their ratios and the machine's load.
# usage: run_bench.sh [BUILD_DIR]   (after a build; the corpora are made once)
# BASELINE=DIR: a folder holding an older tagread2_bench.exe with its DLLs,
# run on the same files for a before/after figure.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
CORPUS=$BUILD/bench/tagread2_corpus
TIFFS=$BUILD/bench/tagread2_tiffs
if [ ! -f "$CORPUS/IMG_0999.JPG" ]; then
  echo "making the corpus in $CORPUS"
  python3 "$SRC/libs/tags/tagread2/bench/make_corpus.py" "$CORPUS" 1000
fi
if [ ! -f "$TIFFS/palette8_1.tif" ]; then
  echo "making the TIFF corpus in $TIFFS"
  python3 "$SRC/libs/tags/tagread2/bench/make_corpus.py" --tiff "$TIFFS"
fi
echo "load before: $(uptime)"
cd "$CORPUS"
cat IMG_*.JPG > /dev/null                    # all three read from the page cache
du -sh . | sed 's/^/corpus size: /'
source "$SRC/tools/wine-env.sh" "$BUILD"
now() { date +%s.%N; }
"$KEM_WINESERVER" -p 2>/dev/null || true
"$KEM_WINE" cmd /c exit >/dev/null 2>&1 || true

t0=$(now)
ours=$("$KEM_WINE" "$BUILD/tests/tagread2_bench.exe" IMG_*.JPG)
t1=$(now)
echo "tagread2:"; echo "$ours" | sed 's/^/  /'
ours_wall=$(echo "($t1 - $t0) * 1000" | bc)
printf 'tagread2 wall time, Wine start included: %.0f ms\n' "$ours_wall"
decoded=$("$KEM_WINE" "$BUILD/tests/tagread2_bench.exe" --decode IMG_*.JPG | sed -n 2p)
echo "tagread2 with thumbnail decoding: $decoded"
if [ -n "${BASELINE:-}" ]; then
  before=$("$KEM_WINE" "$BASELINE/tagread2_bench.exe" --decode IMG_*.JPG | sed -n 2p)
  echo "baseline with thumbnail decoding: $before"
fi

t0=$(now)
exiftool -fast -q -j -Orientation -DateTimeOriginal -b -ThumbnailImage IMG_*.JPG > "$BUILD/bench/exiftool.json"
t1=$(now)
exiftool_ms=$(echo "($t1 - $t0) * 1000" | bc)

rm -rf "$BUILD/bench/exiv2_thumbs"; mkdir -p "$BUILD/bench/exiv2_thumbs"
t0=$(now)
exiv2 -K Exif.Image.Orientation -K Exif.Photo.DateTimeOriginal -pv IMG_*.JPG > "$BUILD/bench/exiv2.txt" || true
exiv2 -f -l "$BUILD/bench/exiv2_thumbs" -et IMG_*.JPG || true
t1=$(now)
exiv2_ms=$(echo "($t1 - $t0) * 1000" | bc)

ours_ms=$(echo "$ours" | sed -n 's/^time \([0-9.]*\) ms.*/\1/p')
read_ms=$(echo "$ours" | sed -n 's/^mapping .* reading \([0-9.]*\) ms.*/\1/p')
printf 'exiftool -fast: %.0f ms (%d thumbnails)\n' "$exiftool_ms" "$(grep -c '"ThumbnailImage"' "$BUILD/bench/exiftool.json")"
printf 'exiv2:          %.0f ms (%d dates, %d thumbnails)\n' "$exiv2_ms" \
  "$(grep -c DateTimeOriginal "$BUILD/bench/exiv2.txt")" "$(ls "$BUILD/bench/exiv2_thumbs" | wc -l)"
printf 'ratio exiftool/tagread2: %.1fx in-process, %.1fx against the wall time\n' \
  "$(echo "$exiftool_ms / $ours_ms" | bc -l)" "$(echo "$exiftool_ms / $ours_wall" | bc -l)"
printf 'ratio exiv2/tagread2:    %.1fx in-process, %.1fx against the wall time\n' \
  "$(echo "$exiv2_ms / $ours_ms" | bc -l)" "$(echo "$exiv2_ms / $ours_wall" | bc -l)"
printf 'tag and thumbnail reading alone (mapping excluded): exiftool %.0fx, exiv2 %.0fx slower than tagread2\n' \
  "$(echo "$exiftool_ms / $read_ms" | bc -l)" "$(echo "$exiv2_ms / $read_ms" | bc -l)"

# Decoding whole TIFFs: tagread2 in one process, ImageMagick once a file
# (its start measured apart on an empty picture).
cd "$TIFFS"
cat *.tif > /dev/null
echo "TIFF corpus: $(ls *.tif | wc -l) files, $(du -sh . | cut -f1)"
for f in *.tif; do
  line=$("$KEM_WINE" "$BUILD/tests/tagread2_bench.exe" --pictures "$f" | sed -n 2p)
  printf '  tagread2 %-22s %s\n' "$f" "$line"
done
t0=$(now)
ours=$("$KEM_WINE" "$BUILD/tests/tagread2_bench.exe" --pictures *.tif)
t1=$(now)
echo "$ours" | sed 's/^/tagread2: /'
ours_tiff_wall=$(echo "($t1 - $t0) * 1000" | bc)
ours_tiff=$(echo "$ours" | sed -n 's/^time \([0-9.]*\) ms.*/\1/p')
t0=$(now)
for f in *.tif; do convert "$f" null:; done
t1=$(now)
im_ms=$(echo "($t1 - $t0) * 1000" | bc)
t0=$(now)
for f in *.tif; do convert -size 1x1 xc: null:; done
t1=$(now)
im_start=$(echo "($t1 - $t0) * 1000" | bc)
printf 'ImageMagick: %.0f ms for the TIFFs, of which about %.0f ms its %d starts\n' "$im_ms" "$im_start" "$(ls *.tif | wc -l)"
printf 'TIFF decoding: tagread2 %.0f ms in-process (%.0f ms wall, Wine start included), ImageMagick %.0f ms (%.0f ms without its starts)\n' \
  "$ours_tiff" "$ours_tiff_wall" "$im_ms" "$(echo "$im_ms - $im_start" | bc)"
echo "load after: $(uptime)"
