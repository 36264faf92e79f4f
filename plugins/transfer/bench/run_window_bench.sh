#!/usr/bin/env bash
# Opens "From Camera" on a simulated camera of 200 pictures until every
# thumbnail is painted (xfrwin_bench.exe under Wine, on a display of its
# own), and extracts the same thumbnails with exiftool (-b -ThumbnailImage),
# from the page cache; three rounds of each, interleaved, and the best time
# of each is compared (the machine is shared).
# usage: run_window_bench.sh [BUILD_DIR]   (after a build; the camera is made once)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/window
CAMERA=$BENCH/memory
OUT=$BENCH/out
PICTURES=200
if [ ! -f "$CAMERA/DCIM/100BENCH/IMG_0200.JPG" ]; then
  echo "making the camera in $CAMERA"
  python3 "$SRC/plugins/transfer/bench/make_camera.py" "$CAMERA" $PICTURES
fi
echo "load before: $(uptime)"
cat "$CAMERA"/DCIM/100BENCH/* > /dev/null
source "$SRC/tools/wine-env.sh" "$BUILD"
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
kem_prefix_enter
cleanup() { kem_prefix_leave; kill $XVFB 2>/dev/null; }
trap cleanup EXIT
now() { date +%s.%N; }
ms() { echo "($2 - $1) * 1000" | bc; }
best() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
"$KEM_WINE" cmd /c exit >/dev/null 2>&1 || true
winpath() { echo "Y:${1#$BUILD}" | tr / '\\'; }

ours_ms= exiftool_ms=
cd "$BUILD/tests/xfrwin"
for round in 1 2 3; do
  rm -rf "$OUT"; mkdir -p "$OUT"; sync
  line=$("$KEM_WINE" xfrwin_bench.exe "$(winpath "$CAMERA")\\" $PICTURES | tr -d '\r')
  o=$(echo "$line" | sed -n 's/.*: \([0-9]*\) ms/\1/p')
  ours_ms=$(best "$ours_ms" "$o")
  t0=$(now)
  exiftool -q -b -ThumbnailImage -w "$OUT/%f.jpg" "$CAMERA"/DCIM/100BENCH/*.JPG
  t1=$(now)
  e=$(ms "$t0" "$t1"); exiftool_ms=$(best "$exiftool_ms" "$e")
  printf 'round %d: %s; exiftool -b -ThumbnailImage %.0f ms (%d files)\n' "$round" "$line" "$e" "$(ls "$OUT" | wc -l)"
done
echo "best of three: from camera to all thumbnails painted $ours_ms ms, exiftool $(printf %.0f "$exiftool_ms") ms"
printf 'ours takes %.2fx the time of exiftool\n' "$(echo "$ours_ms / $exiftool_ms" | bc -l)"
echo "load after: $(uptime)"
