#!/usr/bin/env bash
# Test pictures of the mail engine, made with ImageMagick and exiftool in $1:
#   orient6.jpg  stored 1600x1200 (left half red, right half blue), Exif
#                orientation 6 and a shooting date
#   plain.bmp    300x200 bitmap
set -euo pipefail
out=$1
mkdir -p "$out"
convert -size 1600x1200 xc:blue -fill red -draw 'rectangle 0,0 799,1199' -quality 92 "$out/orient6.jpg"
exiftool -q -overwrite_original -Orientation#=6 -DateTimeOriginal='2004:06:01 10:20:30' \
  -Make=Lumetra -Model='Test Camera' "$out/orient6.jpg"
convert -size 300x200 xc:green "BMP3:$out/plain.bmp"
