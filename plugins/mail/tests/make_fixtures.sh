#!/usr/bin/env bash
# Test pictures of the mail engine, made with ImageMagick and exiftool in $1:
#   orient6.jpg  stored 1600x1200 (left half red, right half blue), Exif
#                orientation 6 and a shooting date
#   plain.bmp    300x200 bitmap
#   alpha.tif    64x48 TIFF with alpha, LZW
set -euo pipefail
out=$1
mkdir -p "$out"
convert -size 1600x1200 xc:blue -fill red -draw 'rectangle 0,0 799,1199' -quality 92 "$out/orient6.jpg"
exiftool -q -overwrite_original -Orientation#=6 -DateTimeOriginal='2004:06:01 10:20:30' \
  -Make=Lumetra -Model='Test Camera' "$out/orient6.jpg"
convert -size 300x200 xc:green "BMP3:$out/plain.bmp"
# A TIFF with an alpha channel, LZW-compressed: a picture the import
# plug-ins do not read, so Convert to JPEG must send it as it is and say so.
convert -size 64x48 gradient:red-blue -depth 8 -alpha set -compress lzw "$out/alpha.tif"
# For Rotate: an Exif JPEG with orientation 1, an Exif JPEG without an
# orientation and a patterned BMP, with ImageMagick's quarter turns of the
# last two as the references.
convert -size 160x120 plasma:fractal -seed 7 -quality 95 "$out/exif1.jpg"
exiftool -q -overwrite_original -Orientation#=1 -DateTimeOriginal='2004:06:01 10:20:30' "$out/exif1.jpg"
convert -size 160x120 gradient:red-blue -fill yellow -draw 'rectangle 0,0 39,29' -quality 95 "$out/exifnoorient.jpg"
exiftool -q -overwrite_original -DateTimeOriginal='2004:06:01 10:20:30' "$out/exifnoorient.jpg"
convert "$out/exifnoorient.jpg" -rotate 90 -quality 95 "$out/exifnoorient_rot90.jpg"
convert -size 64x40 gradient:white-black -fill red -draw 'rectangle 0,0 15,9' "BMP3:$out/pattern.bmp"
convert "$out/pattern.bmp" -rotate 90 "BMP3:$out/pattern_rot90.bmp"
# Camera pictures (Exif with the maker's note and GPS, XMP, IPTC, a colour
# profile, a comment, a preview behind the picture) whose pixels Rotate
# turns: one without an orientation and one mirrored (2).
camera=$(dirname "$0")/../../../tools/camera_jpeg.py
python3 "$camera" make "$out/camera.jpg" 320 240
python3 "$camera" make "$out/camera_o2.jpg" 320 240 2
