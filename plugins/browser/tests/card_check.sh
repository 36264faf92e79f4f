#!/usr/bin/env bash
# Checks with ImageMagick and exiftool the card the card-copy test wrote
# into $1 ($2: the test pictures; the 5th of November, a landscape picture with its sound and a
# portrait one, at 640 x 480): sizes, white bands, Exif and names.
set -u
card=$1/DCIM/100NORVA
fail=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got '$2', want '$3'"; fail=1; else echo "ok: $1"; fi; }
[ -d "$card" ] || { echo "FAIL: no card at $card"; exit 1; }
check "files" "$(cd "$card" && ls | tr '\n' ' ')" "PB050001.JPG PB050001.wav PB050002.JPG PB050003.JPG "
for f in PB050001.JPG PB050002.JPG; do
  check "$f format and size" "$(identify -format '%m %wx%h' "$card/$f")" "JPEG 640x480"
  check "$f make" "$(exiftool -s3 -Make "$card/$f")" "Lumetra"
  check "$f shooting date" "$(exiftool -s3 -DateTimeOriginal "$card/$f")" "2025:07:14 09:30:00"
  check "$f comment" "$(exiftool -s3 -UserComment "$card/$f")" "Card copy"
  check "$f Exif size" "$(exiftool -s3 -ExifImageWidth -ExifImageHeight "$card/$f" | tr '\n' ' ')" "640 480 "
done
check "PB050003.JPG size" "$(identify -format '%wx%h' "$card/PB050003.JPG")" "1024x768"
# Colour of a pixel as "white", "red", "blue" or "other".
colour() {
  convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: |
    awk '{ if ($1>235 && $2>235 && $3>235) print "white"; else if ($1>150 && $3<90) print "red";
           else if ($3>150 && $1<90) print "blue"; else print "other" }'
}
# The landscape fills the frame; the portrait lies in the middle 360
# columns (140..499) with white bands left and right.
check "landscape left" "$(colour "$card/PB050001.JPG" 10 240)" red
check "landscape right" "$(colour "$card/PB050001.JPG" 630 240)" blue
check "portrait left band" "$(colour "$card/PB050002.JPG" 130 240)" white
check "portrait left half" "$(colour "$card/PB050002.JPG" 150 240)" red
check "portrait right half" "$(colour "$card/PB050002.JPG" 490 240)" blue
check "portrait right band" "$(colour "$card/PB050002.JPG" 510 240)" white
check "linked sound" "$(cmp -s "$card/PB050001.wav" "$2/card/landscape.wav" && echo same || echo differs)" same
exit $fail
