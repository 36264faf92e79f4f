#!/usr/bin/env bash
# Pictures for the orientation test, made with ImageMagick and exiftool in
# folder $1: for each Exif orientation 1-8, IMG_<o>.JPG (stored as a camera
# would, tagged) and IMG_<o>_thumb.JPG (the same with an embedded Exif
# thumbnail), and ref_<o>.ppm, ImageMagick's -auto-orient of it.
# The upright picture is a 4x3 grid of 80-pixel squares of distinct colours.
set -euo pipefail
out=$1
mkdir -p "$out"
colours=(red lime blue yellow magenta cyan white black orange purple gray '#008080')
args=()
for ((r = 0; r < 3; r++)); do
  for ((c = 0; c < 4; c++)); do
    x=$((c * 80)); y=$((r * 80))
    args+=(-fill "${colours[$((r * 4 + c))]}" -draw "rectangle $x,$y $((x + 79)),$((y + 79))")
  done
done
base="$out/.upright.ppm"
convert -size 320x240 xc:black "${args[@]}" "$base"
# The stored pixels are the upright picture turned back by the tag.
ops=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate -90" "-transverse" "-rotate 90")
for o in 1 2 3 4 5 6 7 8; do
  f="$out/IMG_$o.JPG"
  # shellcheck disable=SC2086
  convert "$base" ${ops[$o]} -sampling-factor 1x1 -quality 98 "$f"
  exiftool -q -overwrite_original -Orientation#=$o -Make=Lumetra -Model=Test "$f"
  convert "$f" -resize 160x160 -sampling-factor 1x1 -quality 95 "$out/.thumb.jpg"
  cp "$f" "$out/IMG_${o}_thumb.JPG"
  exiftool -q -overwrite_original "-ThumbnailImage<=$out/.thumb.jpg" "$out/IMG_${o}_thumb.JPG"
  convert "$f" -auto-orient "ppm:$out/ref_$o.ppm"
done
rm -f "$base" "$out/.thumb.jpg"
