#!/usr/bin/env bash
# Opens "From Camera" on a simulated camera of 200 pictures until every
# thumbnail is painted (xfrwin_bench.exe under Wine, on a display of its
# own), and extracts the same thumbnails with exiftool (-b -ThumbnailImage),
# from the page cache; ROUNDS rounds (default 5) of each, interleaved, and
# the median of each is compared (the machine is shared).
# usage: run_window_bench.sh [BUILD_DIR]   (after a build; the camera is made once)
#        WINDOW_BENCH=name.exe run_window_bench.sh ...   times another build of it
#        (a program beside xfrwin_bench.exe in tests/xfrwin)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/window
CAMERA=$BENCH/memory
OUT=$BENCH/out
PICTURES=200
ROUNDS=${ROUNDS:-5}
PROGRAM=${WINDOW_BENCH:-xfrwin_bench.exe}
if [ ! -f "$CAMERA/DCIM/100BENCH/IMG_0200.JPG" ]; then
  echo "making the camera in $CAMERA"
  python3 "$SRC/plugins/transfer/bench/make_camera.py" "$CAMERA" $PICTURES
fi
echo "load before: $(uptime)"
cat "$CAMERA"/DCIM/100BENCH/* > /dev/null
source "$SRC/tools/wine-env.sh" "$BUILD"
source "$SRC/tools/bench-env.sh"
kem_prefix_enter
bench_display "$BENCH"
trap 'kem_prefix_leave; [ -n "${BENCH_XVFB:-}" ] && kill $BENCH_XVFB 2>/dev/null || true' EXIT

ours=() exiftool_ms=()
cd "$BUILD/tests/xfrwin"
for round in $(seq "$ROUNDS"); do
  rm -rf "$OUT"; mkdir -p "$OUT"; sync
  line=$("$KEM_WINE" "$PROGRAM" "$(winpath "$CAMERA")\\" $PICTURES | tr -d '\r')
  ours+=("$(echo "$line" | sed -n 's/.*: \([0-9]*\) ms/\1/p')")
  t0=$(now)
  exiftool -q -b -ThumbnailImage -w "$OUT/%f.jpg" "$CAMERA"/DCIM/100BENCH/*.JPG
  t1=$(now)
  e=$(ms "$t0" "$t1"); exiftool_ms+=("$e")
  printf 'round %d: %s; exiftool -b -ThumbnailImage %.0f ms (%d files)\n' "$round" "$line" "$e" "$(ls "$OUT" | wc -l)"
done
o=$(median "${ours[@]}") e=$(median "${exiftool_ms[@]}")
printf 'medians of %d: from camera to all thumbnails painted %.0f ms, exiftool %.0f ms\n' "$ROUNDS" "$o" "$e"
printf 'ours takes %.2fx the time of exiftool\n' "$(echo "$o / $e" | bc -l)"
echo "load after: $(uptime)"
