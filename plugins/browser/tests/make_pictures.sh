#!/usr/bin/env bash
# Makes the browser's test and demonstration pictures in folder $1:
#   camera/   camera-style JPEGs, one for each Exif orientation, each
#             showing an upright "F" over a sky-to-ground gradient once
#             turned by its tag; size ${SIZE:-1600x1200}
#   bad/      a broken JPEG, a zero-length one, an unreadable one and
#             (with HUGE=1) a 100-megapixel one
set -euo pipefail
out=$1
size=${SIZE:-1600x1200}
mkdir -p "$out/camera" "$out/bad"
base="$out/camera/.base.ppm"
convert -size "$size" gradient:'#6fa8dc-#6aa84f' -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf -gravity center -fill '#b00000' \
  -pointsize $(( ${size%x*} / 3 )) -annotate 0 F -fill black -pointsize $(( ${size%x*} / 25 )) \
  -gravity north -annotate +0+20 TOP "$base"
# The stored pixels are the upright picture turned back by the tag.
ops=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate -90" "-transverse" "-rotate 90")
for o in 1 2 3 4 5 6 7 8; do
  f="$out/camera/IMG_000$o.JPG"
  # shellcheck disable=SC2086
  convert "$base" ${ops[$o]} -quality 90 "$f"
  exiftool -q -overwrite_original -Orientation#=$o -Make=Lumetra -Model=Test \
    "-DateTimeOriginal=2026:05:0$o 10:00:00" "$f"
done
rm -f "$base"
head -c 5000 "$out/camera/IMG_0001.JPG" > "$out/bad/broken.jpg"
: > "$out/bad/empty.jpg"
cp "$out/camera/IMG_0001.JPG" "$out/bad/locked.jpg"
chmod 000 "$out/bad/locked.jpg"
cp "$out/camera/IMG_0006.JPG" "$out/bad/fine.jpg"
if [ "${HUGE:-0}" = 1 ]; then
  python3 -c '
import sys
w, h = 12000, 8400
sys.stdout.buffer.write(b"P6 %d %d 255\n" % (w, h))
for y in range(h):
    v = 40 + y * 180 // h
    sys.stdout.buffer.write(bytes((v, v, 255 - v)) * w)
' | cjpeg -quality 70 > "$out/bad/huge.jpg"
fi
