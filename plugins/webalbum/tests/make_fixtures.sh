#!/bin/bash
# The writer test's pictures: camera-like JPEGs in the eight orientations,
# an upright 640 x 480 JPEG that is copied unchanged, a 1600 x 1200 picture
# turned by its Exif orientation, a 10000 x 10 strip, and a bitmap whose
# header claims more than it holds.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
scene() {  # width height file: a picture whose halves and corners differ
  convert -size "$1x$2" gradient:'#2050c0-#f0d060' \
    -fill '#c03020' -draw "rectangle 0,0 $(($1 / 3)),$(($2 / 4))" \
    -fill '#20a040' -draw "circle $(($1 * 2 / 3)),$(($2 * 2 / 3)) $(($1 * 2 / 3)),$(($2 * 5 / 6))" \
    -quality 92 "$3"
}
for o in 1 2 3 4 5 6 7 8; do
  scene 1200 900 "orient$o.jpg"
  exiftool -q -overwrite_original -n -Orientation=$o "orient$o.jpg"
done
scene 640 480 upright640.jpg
scene 1600 1200 big6.jpg
exiftool -q -overwrite_original -n -Orientation=6 big6.jpg
scene 10000 10 strip.jpg
# A bitmap whose header promises 20000 x 20000 pixels and holds 100 bytes.
python3 - <<'PY'
import struct
pixels = bytes(100)
info = struct.pack('<IiiHHIIiiII', 40, 20000, 20000, 1, 24, 0, 0, 2835, 2835, 0, 0)
head = struct.pack('<2sIHHI', b'BM', 14 + 40 + 20000 * 60000, 0, 0, 54)
open('liar.bmp', 'wb').write(head + info + pixels)
PY
# Exif items as cameras and other programs leave them (make_comments.py),
# a picture with its linked sound, a 100 x 80 picture and a portrait one.
scene 64 48 base.jpg
python3 "$(dirname "$0")/make_comments.py" . base.jpg
scene 100 80 small.jpg
scene 1200 1600 portrait.jpg
cp small.jpg IMG_1.JPG
cp upright640.jpg IMG_2.JPG
python3 - <<'PY'
import wave
w = wave.open('IMG_1.WAV', 'wb')
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(1600))
w.close()
open('notes.txt', 'w').write('not a picture\n')
PY
