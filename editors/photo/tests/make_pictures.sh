#!/usr/bin/env bash
# Makes the picture editor's test pictures in folder $1:
#   camera6.jpg     a camera JPEG stored turned, Orientation 6, with a
#                   shooting date; upright it shows an "F" over a gradient
#   camera_full6.jpg  a camera JPEG with everything (tools/camera_jpeg.py)
#   plain.jpg       a JPEG without Exif
#   bmp32.bmp       an uncompressed bottom-up 32-bit BMP (the editor's own)
#   bmp24.bmp       a 24-bit BMP (through the plug-ins)
#   lying*.bmp      32-bit BMPs whose header promises more than the file
#                   holds, or a top-down one
#   broken.jpg      a JPEG cut short; notimage.jpg text named .jpg
#   x_pim*.jpg      pictures for the stand-in print-matching library
set -euo pipefail
out=$1
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
base="$out/.base.ppm"
convert -size 320x240 gradient:'#6fa8dc-#6aa84f' -font "$font" -gravity center -fill '#b00000' \
  -pointsize 110 -annotate 0 F "$base"
convert "$base" -rotate -90 -quality 92 "$out/camera6.jpg"
exiftool -q -overwrite_original -Orientation#=6 -Make=Lumetra -Model=Test \
  "-DateTimeOriginal=2026:05:06 10:00:00" "$out/camera6.jpg"
# A camera picture with everything a camera and a catalogue put in (Exif
# with the maker's note and GPS, XMP, IPTC, a colour profile, a comment, a
# preview behind the picture), stored turned (Orientation 6).
python3 "$(dirname "$0")/../../../tools/camera_jpeg.py" make "$out/camera_full6.jpg" 320 240 6
convert "$base" -resize 160x120 -quality 90 "$out/plain.jpg"
convert "$base" -resize 64x48 -type TrueColor BMP3:"$out/bmp24.bmp"
rm -f "$base"
python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
def bmp32(path, w, h, height_field=None, offset=54, cut=0):
    data = bytearray()
    for y in range(h):
        for x in range(w):
            data += bytes(((x * 9) % 256, (y * 7) % 256, (x * y) % 256, 0))
    hf = h if height_field is None else height_field
    info = struct.pack("<IiiHHIIiiII", 40, w, hf, 1, 32, 0, len(data), 0, 0, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    body = head + info + b"\0" * (offset - 54) + data
    with open(path, "wb") as f:
        f.write(body[:len(body) - cut] if cut else body)
bmp32(out + "/bmp32.bmp", 40, 30)
bmp32(out + "/lying_short.bmp", 40, 30, cut=100)
bmp32(out + "/lying_huge.bmp", 40, 30, height_field=0x7FFFFFF)
bmp32(out + "/lying_offset.bmp", 40, 30, offset=54 + 4800)
with open(out + "/lying_offset.bmp", "r+b") as f:
    f.seek(10); f.write(struct.pack("<I", 0xFFFFFFF0))
bmp32(out + "/topdown.bmp", 40, 30, height_field=-30)
PY
head -c 3000 "$out/camera6.jpg" > "$out/broken.jpg"
echo "not a picture" > "$out/notimage.jpg"
for mode in 1 2 4 6; do cp "$out/plain.jpg" "$out/x_pim$mode.jpg"; done
cp "$out/camera6.jpg" "$out/y_pim2_cr1_0221.jpg"
exiftool -q -overwrite_original -ExifVersion=0221 -CustomRendered#=1 "$out/y_pim2_cr1_0221.jpg"
cp "$out/camera6.jpg" "$out/y_pim2_cr0_0221.jpg"
exiftool -q -overwrite_original -ExifVersion=0221 -CustomRendered#=0 "$out/y_pim2_cr0_0221.jpg"
cp "$out/camera6.jpg" "$out/y_pim2_cr1_0210.jpg"
exiftool -q -overwrite_original -ExifVersion=0210 -CustomRendered#=1 "$out/y_pim2_cr1_0210.jpg"
cp "$out/y_pim2_cr1_0221.jpg" "$out/y_pim6_cr1_0221.jpg"
