#!/usr/bin/env bash
# Times the rotate command on a 12-megapixel camera JPEG, by the pixels and
# by the orientation tag, with ImageMagick (convert -rotate 90) and exiftool
# (-Orientation) doing the same work on the same picture in the same run.
# Usage: run_rotate_bench.sh [build dir]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
dir=$BUILD/tests/browser/bench_pictures
if [ ! -f "$dir/camera/IMG_0001.JPG" ]; then
  SIZE=4000x3000 bash "$SRC/plugins/browser/tests/make_pictures.sh" "$dir"
fi
work=$dir/rotate
rm -rf "$work"; mkdir -p "$work"
# The camera picture with grain, so that it compresses as photographs do
# (some megabytes): once without its Exif block (turned by the pixels),
# once with it (orientation 1, turned by the tag).
convert "$dir/camera/IMG_0001.JPG" -attenuate 0.5 +noise Gaussian -quality 92 -strip "$work/pixels.jpg"
cp "$work/pixels.jpg" "$work/tagged.jpg"
exiftool -q -overwrite_original -TagsFromFile "$dir/camera/IMG_0001.JPG" -all:all "$work/tagged.jpg"
identify -format '%f: %wx%h, %b\n' "$work/pixels.jpg" "$work/tagged.jpg"
rounds=${ROUNDS:-4}

best() {  # best of $rounds runs of a command, in ms
  local b=999999 s e t
  for _ in $(seq "$rounds"); do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    t=$(( (e - s) / 1000000 )); [ $t -lt $b ] && b=$t
  done
  echo $b
}
cp "$work/pixels.jpg" "$work/im.jpg"; cp "$work/tagged.jpg" "$work/et.jpg"
echo "outside tools, best of $rounds:"
echo "  convert -rotate 90 (decode, turn, encode): $(best convert "$work/im.jpg" -rotate 90 "$work/im_out.jpg") ms"
echo "  exiftool -Orientation#=6 (rewrite the tag): $(best exiftool -q -overwrite_original -Orientation#=6 "$work/et.jpg") ms"

source "$SRC/plugins/browser/bench/bench-display.sh" shared -w
cd "$BUILD/tests/browser"
echo "the rotate command (one clockwise turn per round):"
timeout 600 "$SRC/tools/wine-exec" "$BUILD" ./rotate_bench.exe "$(win "$work/pixels.jpg")" "$(win "$work/tagged.jpg")" "$rounds"
