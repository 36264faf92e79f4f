#!/usr/bin/env bash
# Test pictures of the print plug-in, made with ImageMagick, exiftool and
# Python in folder $1:
#   camera.jpg   64x48, orientation 6, exposure 1/250, F2.8, ISO 100, a
#                shooting date, maker, model and a comment with trailing blanks
#   compact.jpg  64x48, a compact camera's details (exposure 1/178 as a large rational)
#   plain.jpg    64x48 without tags
#   broken.jpg   the first 300 bytes of plain.jpg
#   tone.wav     a short sound
#   resource.bmp 24x16 at 8 bits (for the resource library)
#   big.jpg, notes.txt, upright.png, orient_<o>.jpg and the mode pictures:
#   see below
set -euo pipefail
out=$1
mkdir -p "$out"
convert -size 64x48 xc:white -fill red -draw 'rectangle 0,0 31,23' -fill blue -draw 'rectangle 32,24 63,47' \
  -sampling-factor 1x1 -quality 98 "$out/plain.jpg"
cp "$out/plain.jpg" "$out/camera.jpg"
exiftool -q -overwrite_original -Orientation#=6 -ExposureTime=1/250 -FNumber=2.8 -ISO=100 \
  -DateTimeOriginal='2003:05:17 14:02:09' -Make=Lumetra -Model='Test Camera' \
  '-UserComment=At the lake   ' -FocalLength=7.8 "$out/camera.jpg"
# compact.jpg: a compact camera's picture, its exposure stored with large
# terms (560852/100000000 s, 1/178) and a focal length without a sensor size.
cp "$out/plain.jpg" "$out/compact.jpg"
exiftool -q -overwrite_original -ExposureTime=560852/100000000 -FNumber=3.5 -ISO=64 -FocalLength=6.3 \
  -DateTimeOriginal='2021:08:09 10:11:12' -Make='Pocket Maker' -Model='Pocket Five' \
  '-UserComment=By the sea' "$out/compact.jpg"
head -c 300 "$out/plain.jpg" > "$out/broken.jpg"
python3 - "$out/tone.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"\x00\x10" * 800)
PY
convert -size 24x16 xc:white -fill green -draw 'rectangle 0,0 11,7' -type palette -colors 4 \
  "BMP3:$out/resource.bmp"
# big.jpg 1600x1200; notes.txt a file that is no picture.
convert -size 1600x1200 xc:gray -sampling-factor 1x1 -quality 80 "$out/big.jpg"
echo "not a picture" > "$out/notes.txt"
# Camera pictures whose upright view is upright.png (400x300, four coloured
# quadrants and a bar): orient_<o>.jpg stored turned back by its Exif
# orientation o, as a camera writes them.
convert -size 400x300 xc:white -fill '#d02020' -draw 'rectangle 0,0 199,149' \
  -fill '#20a020' -draw 'rectangle 200,0 399,149' -fill '#2040d0' -draw 'rectangle 0,150 199,299' \
  -fill '#e0c020' -draw 'rectangle 200,150 399,299' -fill black -draw 'rectangle 20,20 179,49' \
  "$out/upright.png"
declare -A back=([1]="" [3]="-rotate 180" [6]="-rotate -90" [8]="-rotate 90")
for o in 1 3 6 8; do
  # shellcheck disable=SC2086
  convert "$out/upright.png" ${back[$o]} -sampling-factor 1x1 -quality 95 "$out/orient_$o.jpg"
  exiftool -q -overwrite_original -Orientation#=$o -Make=Lumetra -Model=Test "$out/orient_$o.jpg"
done
# lying.jpg: plain.jpg whose frame header claims 12000 x 9000 pixels.
python3 - "$out/plain.jpg" "$out/lying.jpg" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"\xff\xc0")
struct.pack_into(">HH", data, at + 5, 9000, 12000)
open(sys.argv[2], "wb").write(data)
PY
# The print modes' camera pictures, all dated and with exposure details:
# card.jpg the upright test card (400x300); tall.png its portrait view
# (300x400, the card turned clockwise); tall_6.jpg that portrait as a camera
# stores it (landscape pixels, orientation 6); tall_px.jpg portrait pixels
# without a turn. Bad input: nodate.jpg has a date that is no date,
# comment.jpg a 64 KB comment, dot.jpg is 1x1 pixel.
exif=(-ExposureTime=1/250 -FNumber=2.8 -ISO=400 -FocalLength=7.8 -Make=Lumetra -Model='Test Camera')
convert "$out/upright.png" -sampling-factor 1x1 -quality 95 "$out/card.jpg"
exiftool -q -overwrite_original "${exif[@]}" -DateTimeOriginal='2004:07:21 09:15:30' "$out/card.jpg"
convert "$out/upright.png" -rotate 90 "$out/tall.png"
convert "$out/upright.png" -sampling-factor 1x1 -quality 95 "$out/tall_6.jpg"
exiftool -q -overwrite_original "${exif[@]}" -Orientation#=6 -DateTimeOriginal='2004:07:22 10:00:00' \
  "$out/tall_6.jpg"
convert "$out/tall.png" -sampling-factor 1x1 -quality 95 "$out/tall_px.jpg"
exiftool -q -overwrite_original "${exif[@]}" -DateTimeOriginal='2004:07:23 11:30:00' "$out/tall_px.jpg"
cp "$out/card.jpg" "$out/nodate.jpg"
exiftool -q -overwrite_original -DateTimeOriginal#='0000:00:00 00:00:00' "$out/nodate.jpg"
cp "$out/card.jpg" "$out/comment.jpg"
exiftool -q -overwrite_original "-UserComment=$(head -c 64000 /dev/zero | tr '\0' 'c')" "$out/comment.jpg"
convert -size 1x1 xc:'#808080' "$out/dot.jpg"
# Print matching: the fake library reads the data kind from the name
# ("_exif"), the pictures are real for their orientation and tags;
# dark.jpg is a dim shot of the maker's own camera (Av + Tv - Sv < 0).
cp "$out/card.jpg" "$out/card_exif.jpg"
cp "$out/tall_6.jpg" "$out/tall_6_exif.jpg"
cp "$out/card.jpg" "$out/dark.jpg"
exiftool -q -overwrite_original -Make=NORVANE -ExifVersion=0230 -ISO=400 -FNumber=2.8 -ExposureTime=1/15 \
  "$out/dark.jpg"
