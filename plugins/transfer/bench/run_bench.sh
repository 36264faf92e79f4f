#!/usr/bin/env bash
# Lists a simulated camera of 500 pictures, writes their thumbnail files and
# downloads them into files (camera_bench.exe under Wine), extracts the same
# thumbnails with exiftool (-b -ThumbnailImage) and copies the same files
# with cp, all from the page cache; three rounds of each, interleaved, and
# the best time of each is compared (the machine is shared).
# usage: run_bench.sh [BUILD_DIR]   (after a build; the camera is made once)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/camera
CAMERA=$BENCH/memory
OUT=$BENCH/out
if [ ! -f "$CAMERA/DCIM/100BENCH/IMG_0500.JPG" ]; then
  echo "making the camera in $CAMERA"
  python3 "$SRC/plugins/transfer/bench/make_camera.py" "$CAMERA" 500
fi
echo "load before: $(uptime)"
cat "$CAMERA"/DCIM/100BENCH/* > /dev/null
du -sh "$CAMERA" | sed 's/^/camera size: /'
source "$SRC/tools/wine-env.sh" "$BUILD"
now() { date +%s.%N; }
ms() { echo "($2 - $1) * 1000" | bc; }
best() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
"$KEM_WINESERVER" -p 2>/dev/null || true
"$KEM_WINE" cmd /c exit >/dev/null 2>&1 || true
# Y: is the build folder in the project's prefix.
winpath() { echo "Y:${1#$BUILD}" | tr / '\\'; }

listing= thumbs= downloads= memory= exiftool_ms= cp_ms=
for round in 1 2 3; do
  rm -rf "$OUT"; mkdir -p "$OUT/exiftool" "$OUT/cp"; sync
  ours=$("$KEM_WINE" "$BUILD/tests/camera_bench.exe" "$(winpath "$CAMERA")" "$(winpath "$OUT/ours")" | tr -d '\r')
  echo "round $round:"; echo "$ours" | sed 's/^/  /'
  listing=$(best "$listing" "$(echo "$ours" | sed -n 's/^listing .*: \([0-9]*\) ms/\1/p')")
  thumbs=$(best "$thumbs" "$(echo "$ours" | sed -n 's/^thumbnails .*: \([0-9]*\) ms/\1/p')")
  d=$(echo "$ours" | sed -n 's/^downloads .*: \([0-9]*\) ms/\1/p')
  w=$(echo "$ours" | sed -n 's/^of which writing the files: \([0-9]*\) ms/\1/p')
  downloads=$(best "$downloads" "$d")
  memory=$(best "$memory" "$((d - w))")

  t0=$(now)
  exiftool -q -b -ThumbnailImage -w "$OUT/exiftool/%f.jpg" "$CAMERA"/DCIM/100BENCH/*.JPG
  t1=$(now)
  e=$(ms "$t0" "$t1"); exiftool_ms=$(best "$exiftool_ms" "$e")
  t0=$(now)
  cp "$CAMERA"/DCIM/100BENCH/*.JPG "$OUT/cp/"
  t1=$(now)
  c=$(ms "$t0" "$t1"); cp_ms=$(best "$cp_ms" "$c")
  # cp copies inside the kernel; a plain read and write loop shows what
  # copying through a program's memory costs on this machine.
  mkdir -p "$OUT/py"
  t0=$(now)
  python3 -c 'import sys,os
for f in sys.argv[2:]:
    data = open(f, "rb").read()
    open(os.path.join(sys.argv[1], os.path.basename(f)), "wb").write(data)' "$OUT/py" "$CAMERA"/DCIM/100BENCH/*.JPG
  t1=$(now)
  p=$(ms "$t0" "$t1"); py_ms=$(best "${py_ms:-}" "$p")
  printf '  exiftool -b -ThumbnailImage %.0f ms (%d files), cp %.0f ms (%d files), read-write copy %.0f ms\n' \
    "$e" "$(ls "$OUT/exiftool" | wc -l)" "$c" "$(ls "$OUT/cp" | wc -l)" "$p"
done
cmp -s "$OUT/ours/downloads/IMG_0250.JPG" "$CAMERA/DCIM/100BENCH/IMG_0250.JPG" && echo "downloads equal the camera's files"
echo "best of three: listing $listing ms; thumbnails $thumbs ms, exiftool $(printf %.0f "$exiftool_ms") ms;" \
  "downloads into files $downloads ms, cp $(printf %.0f "$cp_ms") ms, read-write copy $(printf %.0f "$py_ms") ms"
printf 'thumbnails: exiftool takes %.1fx our time\n' "$(echo "$exiftool_ms / $thumbs" | bc -l)"
printf 'downloads into files: %.2fx the time of cp, %.2fx that of the read-write copy\n' \
  "$(echo "$downloads / $cp_ms" | bc -l)" "$(echo "$downloads / $py_ms" | bc -l)"
printf 'downloads into memory (%s ms, writing left out): %.2fx the time of cp\n' "$memory" \
  "$(echo "$memory / $cp_ms" | bc -l)"
echo "load after: $(uptime)"
