#!/usr/bin/env bash
# Test pictures of the print plug-in, made with ImageMagick, exiftool and
# Python in folder $1:
#   camera.jpg   64x48, orientation 6, exposure 1/250, F2.8, ISO 100, a
#                shooting date, maker, model and a comment with trailing blanks
#   plain.jpg    64x48 without tags
#   broken.jpg   the first 300 bytes of plain.jpg
#   tone.wav     a short sound
#   resource.bmp 24x16 at 8 bits (for the resource library)
set -euo pipefail
out=$1
mkdir -p "$out"
convert -size 64x48 xc:white -fill red -draw 'rectangle 0,0 31,23' -fill blue -draw 'rectangle 32,24 63,47' \
  -sampling-factor 1x1 -quality 98 "$out/plain.jpg"
cp "$out/plain.jpg" "$out/camera.jpg"
exiftool -q -overwrite_original -Orientation#=6 -ExposureTime=1/250 -FNumber=2.8 -ISO=100 \
  -DateTimeOriginal='2003:05:17 14:02:09' -Make=Lumetra -Model='Test Camera' \
  '-UserComment=At the lake   ' -FocalLength=7.8 "$out/camera.jpg"
head -c 300 "$out/plain.jpg" > "$out/broken.jpg"
python3 - "$out/tone.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"\x00\x10" * 800)
PY
convert -size 24x16 xc:white -fill green -draw 'rectangle 0,0 11,7' -type palette -colors 4 \
  "BMP3:$out/resource.bmp"
