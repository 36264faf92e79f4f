#!/usr/bin/env bash
# Reads orientation, date taken and the embedded thumbnail of 500
# camera-sized Exif JPEGs with tagread2, exiftool -fast and exiv2, in one
# run on the same files, and prints the times and their ratios.
# usage: run_bench.sh [BUILD_DIR]   (after a build; the corpus is made once)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
CORPUS=$BUILD/bench/tagread2_corpus
if [ ! -f "$CORPUS/IMG_0499.JPG" ]; then
  echo "making the corpus in $CORPUS"
  python3 "$SRC/libs/tags/tagread2/bench/make_corpus.py" "$CORPUS" 500
fi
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
