#!/usr/bin/env bash
# Reads back what the picture editor's tests wrote in folder $1/saved: the
# camera JPEG saved as JPEG keeps its shooting date, reads Orientation 1,
# and matches ImageMagick's -auto-orient of the source; the source itself
# keeps Orientation 6.
set -euo pipefail
dir=$1
saved=$dir/saved/camera6_saved.jpg
source=$dir/saved/camera6_source.jpg
fail=0
check() { if [ "$2" != "$3" ]; then echo "$1: got '$2', want '$3'"; fail=1; fi; }
check "orientation of the saved file" "$(exiftool -s3 -n -Orientation "$saved")" 1
check "shooting date of the saved file" "$(exiftool -s3 -DateTimeOriginal "$saved")" "2026:05:06 10:00:00"
check "orientation of the source" "$(exiftool -s3 -n -Orientation "$source")" 6
check "size of the saved file" "$(identify -format %wx%h "$saved")" 320x240
upright=$(mktemp --suffix=.png)
convert "$source" -auto-orient "$upright"
# Two JPEG generations apart: compare by the mean error.
rmse=$( (compare -metric RMSE "$saved" "$upright" null: 2>&1 || true) | sed 's/.*(\(.*\)).*/\1/')
rm -f "$upright"
if ! python3 -c "import sys; sys.exit(0 if float('$rmse') < 0.03 else 1)"; then
  echo "saved picture differs from the upright source: RMSE $rmse"; fail=1
fi
exit $fail
