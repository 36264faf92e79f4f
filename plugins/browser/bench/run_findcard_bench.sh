#!/usr/bin/env bash
# Runs the search and card-copy benchmark at users' sizes beside outside
# tools doing the same work in the same run: a search by user comment over
# 2,000 tagged pictures in 40 folders (exiftool selecting by the same
# comment), and 20 twelve-megapixel camera JPEGs written to a card at
# 1600 x 1200 (ImageMagick fitting each on white).
# Usage: run_findcard_bench.sh [build dir]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$SRC/build}
dir=$BUILD/tests/browser/findcard_bench
if [ ! -f "$dir/.ready" ]; then
  rm -rf "$dir"; mkdir -p "$dir/tree" "$dir/camera"
  for v in 0 1 2 3 4; do
    convert -size 1024x768 "plasma:fractal" -seed $v -quality 85 "$dir/base$v.jpg"
    exiftool -q -overwrite_original "-DateTimeOriginal=2025:07:1$v 10:00:00" \
      "-UserComment=$([ $v = 0 ] && echo 'Sunset at the beach' || echo "Day $v")" "$dir/base$v.jpg"
  done
  for f in $(seq 0 39); do
    mkdir -p "$dir/tree/f$f"
    for i in $(seq 0 49); do cp "$dir/base$(( (f + i) % 5 )).jpg" "$dir/tree/f$f/IMG_$i.jpg"; done
  done
  for i in $(seq 1 20); do
    convert -size 4000x3000 gradient:'#6fa8dc-#6aa84f' -fill '#b00000' -draw "circle 2000,1500 2000,$((300 + i * 40))" \
      -quality 92 "$dir/camera/IMG_$(printf %04d $i).JPG"
    exiftool -q -overwrite_original '-DateTimeOriginal=2025:07:14 10:00:00' "$dir/camera/IMG_$(printf %04d $i).JPG"
  done
  touch "$dir/.ready"
fi
echo "exiftool, the same search:"
s=$(date +%s%N)
n=$(exiftool -q -r -if '$UserComment =~ /Sunset/' -p '$FileName' "$dir/tree" | wc -l)
e=$(date +%s%N); echo "  exiftool: $(( (e - s) / 1000000 )) ms, $n found"
echo "ImageMagick, the same 20 pictures fitted on white at 1600 x 1200:"
rm -rf "$dir/im_out"; mkdir -p "$dir/im_out"
s=$(date +%s%N)
for f in "$dir"/camera/*.JPG; do
  convert "$f" -resize 1600x1200 -background white -gravity center -extent 1600x1200 "$dir/im_out/$(basename "$f")"
done
e=$(date +%s%N); echo "  convert: $(( (e - s) / 1000000 )) ms"

source "$SRC/plugins/browser/bench/bench-display.sh" shared -k
rm -rf "$dir/card"; mkdir -p "$dir/card"
cd "$BUILD/tests/browser"
timeout 600 "$SRC/tools/wine-exec" "$BUILD" ./findcard_bench.exe find "$(win "$dir/tree")" Sunset
timeout 600 "$SRC/tools/wine-exec" "$BUILD" ./findcard_bench.exe card "$(win "$dir/camera")" "$(win "$dir/card")" 1600 1200
