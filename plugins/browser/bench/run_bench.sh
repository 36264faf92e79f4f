#!/usr/bin/env bash
# Runs the browser benchmark on two 12-megapixel camera JPEGs, with djpeg
# decoding the same file in the same run. Usage: run_bench.sh [build dir]
# Runs on $DISPLAY when KEM_USE_DISPLAY is set, else on an Xvfb of its own.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
dir=$BUILD/tests/browser/bench_pictures
if [ ! -f "$dir/camera/IMG_0002.JPG" ]; then
  SIZE=4000x3000 bash "$SRC/plugins/browser/tests/make_pictures.sh" "$dir"
fi
mkdir -p "$dir/two"
cp "$dir/camera/IMG_0001.JPG" "$dir/camera/IMG_0002.JPG" "$dir/two/"
identify -format '%f: %wx%h, %b\n' "$dir/two/IMG_0001.JPG"

echo "djpeg, best of 5 (same file):"
best=999999
for i in 1 2 3 4 5; do
  s=$(date +%s%N); djpeg -bmp "$dir/two/IMG_0001.JPG" > /dev/null; e=$(date +%s%N)
  t=$(( (e - s) / 1000000 )); [ $t -lt $best ] && best=$t
done
echo "  djpeg: $best ms"

xvfb=
if [ -z "${KEM_USE_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r n <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$n"
fi
source "$SRC/tools/wine-env.sh" "$BUILD"
trap '"$KEM_WINESERVER" -w 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null' EXIT
# The build folder is drive Y: of the project's prefix.
folder='Y:\'$(realpath --relative-to="$BUILD" "$dir/two" | tr / '\\')
cd "$BUILD/tests/browser"
timeout 300 "$SRC/tools/wine-exec" "$BUILD" ./browser_bench.exe "$folder" 5
