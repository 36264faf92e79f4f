#!/usr/bin/env bash
# Pictures for the canvas tests, made with ImageMagick in folder $1:
# scene.bmp (640 x 480 texture), scene.jpg (the same as a JPEG with a focal
# length of 7 mm), thin.bmp (1 x 4000) and broken.bmp (not a picture).
set -euo pipefail
out=$1
mkdir -p "$out"
convert -seed 7 -size 640x480 plasma:fractal -blur 0x1 -depth 8 -type TrueColor "BMP3:$out/scene.bmp"
convert "$out/scene.bmp" -quality 95 "$out/scene.jpg"
exiftool -q -overwrite_original -FocalLength=7 -Make=Lumetra -Model=Test "$out/scene.jpg"
convert -size 1x4000 gradient:white-black -type TrueColor "BMP3:$out/thin.bmp"
printf 'BM this is not a picture\n' > "$out/broken.bmp"
