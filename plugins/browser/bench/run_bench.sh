#!/usr/bin/env bash
# Runs the browser benchmark on two 12-megapixel camera JPEGs, with djpeg
# decoding the same file in the same run. Usage: run_bench.sh [build dir]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$SRC/build}
dir=$BUILD/tests/browser/bench_pictures
if [ ! -f "$dir/camera/IMG_0002.JPG" ]; then
  SIZE=4000x3000 bash "$SRC/plugins/browser/tests/make_pictures.sh" "$dir"
fi
mkdir -p "$dir/two"
cp "$dir/camera/IMG_0001.JPG" "$dir/camera/IMG_0002.JPG" "$dir/two/"
echo "djpeg, best of 5 (same file):"
best=999999
for i in 1 2 3 4 5; do
  s=$(date +%s%N); djpeg -bmp "$dir/two/IMG_0001.JPG" > /dev/null; e=$(date +%s%N)
  t=$(( (e - s) / 1000000 )); [ $t -lt $best ] && best=$t
done
echo "  djpeg: $best ms"
source "$SRC/tools/wine-env.sh" "$BUILD" 2>/dev/null || true
cd "$BUILD/tests/browser"
"$SRC/tools/wine-exec" "$BUILD" ./browser_bench.exe "$(winepath -w "$dir/two" 2>/dev/null || echo "$dir/two")" 5
