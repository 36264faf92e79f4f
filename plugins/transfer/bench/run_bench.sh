#!/usr/bin/env bash
# Lists a simulated camera of 500 pictures, writes their thumbnail files and
# downloads them into files (camera_bench.exe under Wine), extracts the same
# thumbnails with exiftool (-b -ThumbnailImage) and copies the same files
# with cp, all from the page cache; ROUNDS rounds (default 5) of each,
# interleaved, and the median of each is compared (the machine is shared).
# usage: run_bench.sh [BUILD_DIR]   (after a build; the camera is made once)
#        CAMERA_BENCH=path.exe run_bench.sh ...   times another build of it
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/camera
CAMERA=$BENCH/memory
OUT=$BENCH/out
ROUNDS=${ROUNDS:-5}
PROGRAM=${CAMERA_BENCH:-$BUILD/tests/camera_bench.exe}
if [ ! -f "$CAMERA/DCIM/100BENCH/IMG_0500.JPG" ]; then
  echo "making the camera in $CAMERA"
  python3 "$SRC/plugins/transfer/bench/make_camera.py" "$CAMERA" 500
fi
echo "load before: $(uptime)"
cat "$CAMERA"/DCIM/100BENCH/* > /dev/null
du -sh "$CAMERA" | sed 's/^/camera size: /'
source "$SRC/tools/wine-env.sh" "$BUILD"
source "$SRC/tools/bench-env.sh"
"$KEM_WINESERVER" -p 2>/dev/null || true
"$KEM_WINE" cmd /c exit >/dev/null 2>&1 || true

listing=() thumbs=() downloads=() memory=() exiftool_ms=() cp_ms=() py_ms=()
for round in $(seq "$ROUNDS"); do
  rm -rf "$OUT"; mkdir -p "$OUT/exiftool" "$OUT/cp"; sync
  ours=$("$KEM_WINE" "$PROGRAM" "$(winpath "$CAMERA")" "$(winpath "$OUT/ours")" | tr -d '\r')
  echo "round $round:"; echo "$ours" | sed 's/^/  /'
  listing+=("$(echo "$ours" | sed -n 's/^listing .*: \([0-9]*\) ms/\1/p')")
  thumbs+=("$(echo "$ours" | sed -n 's/^thumbnails .*: \([0-9]*\) ms/\1/p')")
  d=$(echo "$ours" | sed -n 's/^downloads .*: \([0-9]*\) ms/\1/p')
  w=$(echo "$ours" | sed -n 's/^of which writing the files: \([0-9]*\) ms/\1/p')
  downloads+=("$d")
  memory+=("$((d - w))")

  t0=$(now)
  exiftool -q -b -ThumbnailImage -w "$OUT/exiftool/%f.jpg" "$CAMERA"/DCIM/100BENCH/*.JPG
  t1=$(now)
  e=$(ms "$t0" "$t1"); exiftool_ms+=("$e")
  t0=$(now)
  cp "$CAMERA"/DCIM/100BENCH/*.JPG "$OUT/cp/"
  t1=$(now)
  c=$(ms "$t0" "$t1"); cp_ms+=("$c")
  # cp copies inside the kernel; a plain read and write loop shows what
  # copying through a program's memory costs on this machine.
  mkdir -p "$OUT/py"
  t0=$(now)
  python3 -c 'import sys,os
for f in sys.argv[2:]:
    data = open(f, "rb").read()
    open(os.path.join(sys.argv[1], os.path.basename(f)), "wb").write(data)' "$OUT/py" "$CAMERA"/DCIM/100BENCH/*.JPG
  t1=$(now)
  p=$(ms "$t0" "$t1"); py_ms+=("$p")
  printf '  exiftool -b -ThumbnailImage %.0f ms (%d files), cp %.0f ms (%d files), read-write copy %.0f ms\n' \
    "$e" "$(ls "$OUT/exiftool" | wc -l)" "$c" "$(ls "$OUT/cp" | wc -l)" "$p"
done
cmp -s "$OUT/ours/downloads/IMG_0250.JPG" "$CAMERA/DCIM/100BENCH/IMG_0250.JPG" && echo "downloads equal the camera's files"
listing=$(median "${listing[@]}") thumbs=$(median "${thumbs[@]}") downloads=$(median "${downloads[@]}")
memory=$(median "${memory[@]}") exiftool_ms=$(median "${exiftool_ms[@]}") cp_ms=$(median "${cp_ms[@]}")
py_ms=$(median "${py_ms[@]}")
echo "medians of $ROUNDS: listing $listing ms; thumbnails $thumbs ms, exiftool $(printf %.0f "$exiftool_ms") ms;" \
  "downloads into files $downloads ms, cp $(printf %.0f "$cp_ms") ms, read-write copy $(printf %.0f "$py_ms") ms"
printf 'thumbnails: exiftool takes %.1fx our time\n' "$(echo "$exiftool_ms / $thumbs" | bc -l)"
printf 'downloads into files: %.2fx the time of cp, %.2fx that of the read-write copy\n' \
  "$(echo "$downloads / $cp_ms" | bc -l)" "$(echo "$downloads / $py_ms" | bc -l)"
printf 'downloads into memory (%s ms, writing left out): %.2fx the time of cp\n' "$memory" \
  "$(echo "$memory / $cp_ms" | bc -l)"
echo "load after: $(uptime)"
