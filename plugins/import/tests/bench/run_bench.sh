#!/usr/bin/env bash
# Fast thumbnails of camera JPEGs through the import plug-ins, and the
# outside tools on the same files in the same run: exiftool extracting the
# embedded thumbnails in one process, ImageMagick making a 160 x 120
# thumbnail with the JPEG library's reduced decode.
#   run_bench.sh [BUILD_DIR] [COUNT]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
COUNT=${2:-1000}
FILES=$BUILD/tests/iip/bench_files
CONVERT=$( [ -x /usr/bin/convert ] && echo /usr/bin/convert || echo convert )

python3 "$HERE/make_bench_files.py" "$FILES" "$COUNT"
cd "$BUILD/tests/iip"
"$SRC/tools/wine-exec" "$BUILD" iip_bench.exe bench_files 160

ms() { python3 -c "import sys; print('%.3f' % (float(sys.argv[1]) * 1000 / int(sys.argv[2])))" "$1" "$2"; }
t0=$(date +%s.%N)
exiftool -q -q -b -ThumbnailImage -w "$BUILD/tests/iip/bench_out/%f.thm" -ext jpg "$FILES/with_thumb" >/dev/null 2>&1 || true
t1=$(date +%s.%N)
echo "with_thumb     $COUNT files  exiftool (embedded thumbnail, one process): $(ms "$(echo "$t1 - $t0" | bc)" "$COUNT") ms/file"
SAMPLE=100
for set in with_thumb without_thumb; do
  t0=$(date +%s.%N)
  for f in $(ls "$FILES/$set" | head -$SAMPLE); do
    "$CONVERT" -define jpeg:size=320x240 "$FILES/$set/$f" -thumbnail 160x120 bmp3:/dev/null
  done
  t1=$(date +%s.%N)
  echo "$set $SAMPLE files  ImageMagick (reduced decode, a process a file): $(ms "$(echo "$t1 - $t0" | bc)" "$SAMPLE") ms/file"
done
