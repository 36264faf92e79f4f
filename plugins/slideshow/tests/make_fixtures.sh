#!/usr/bin/env bash
# The storyboard's and player's pictures: camera-like JPEGs with dates and
# orientations, a panorama, a single pixel and damaged files.
#   make_fixtures.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
mkdir -p "$out/a.b"
cd "$out"
# A picture whose top third is red, so that turning shows.
mk() { convert -size "$1" xc:blue -fill red -draw "rectangle 0,0 ${2}" -quality 92 "$3"; }
mk 640x480 "639,159" plain.jpg
exiftool -q -overwrite_original -DateTimeOriginal="2003:05:12 10:20:30" plain.jpg
# Stored sideways: each shows upright (red on top) only when turned by its
# orientation (6 a quarter clockwise, 8 a quarter counterclockwise).
convert -size 480x640 xc:blue -fill red -draw "rectangle 0,0 159,639" -quality 92 turned6.jpg
exiftool -q -overwrite_original -Orientation=6 -n -DateTimeOriginal="2004:01:02 03:04:05" turned6.jpg
convert -size 480x640 xc:blue -fill red -draw "rectangle 320,0 479,639" -quality 92 turned8.jpg
exiftool -q -overwrite_original -Orientation=8 -n turned8.jpg
exiftool -q -overwrite_original -DateTimeOriginal="1899:12:31 00:00:00" turned8.jpg
# A panorama as wide as this machine's ImageMagick makes them.
mk 16000x10 "15999,2" pano.jpg
convert -size 1x1 xc:green tiny.jpg
cp plain.jpg a.b/pic.jpg
cp plain.jpg nosound.jpg
head -c 2000 plain.jpg > truncated.jpg
: > empty.jpg
# One second of silence as the linked sound.
python3 - <<'PY'
import struct, wave
w = wave.open("a.b/pic.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b"\0\0" * 8000); w.close()
PY
echo "not a picture" > notes.txt
# A photo-like picture and how ImageMagick fits it on a 1280 x 1024 screen.
convert -size 1600x1200 gradient:orange-navy -fill white -draw "circle 800,600 800,300" \
  -fill green -draw "rectangle 100,100 500,400" -quality 95 photo.jpg
convert photo.jpg -resize 1280x1024 -background black -gravity center -extent 1280x1024 -type TrueColor photo_full.bmp
