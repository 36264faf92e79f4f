#!/usr/bin/env bash
# Test pictures for the catalogue's benchmark and its screenshots, made with
# ImageMagick and exiftool (never copied from elsewhere):
#   OUT/distinct/thumb/   N camera-size JPEGs (2592x1944) with an embedded
#                         Exif thumbnail, orientations 1, 3, 6, 8 in turn,
#                         shooting dates and camera file names
#   OUT/distinct/plain/   the same pictures without the embedded thumbnail
#   OUT/thumb10k/, OUT/plain10k/   COUNT hard links to them
#   OUT/distinct/mirror/  MIRRORED (8) pictures for each mirrored
#                         orientation 2, 4, 5, 7, stored mirrored as the
#                         tag says, with and without the embedded thumbnail
#   OUT/mixed2k/          2,000 files: both kinds, every orientation 1-8,
#                         and a few broken ones (truncated, empty, not a
#                         picture at all)
# Usage: make_pictures.sh OUT [N=200] [COUNT=10000]
set -euo pipefail
OUT=$1; N=${2:-200}; COUNT=${3:-10000}
mkdir -p "$OUT/distinct/thumb" "$OUT/distinct/plain"
for ((i = 1; i <= N; i++)); do
  name=$(printf 'P%03d%04d.JPG' $((100 + i % 7)) "$i")
  t="$OUT/distinct/thumb/$name"; p="$OUT/distinct/plain/$name"
  [ -f "$t" ] && [ -f "$p" ] && continue
  o=$((1 + (i % 4) * 2)); [ $o -eq 5 ] && o=6; [ $o -eq 7 ] && o=8
  # An upright scene (sky above, ground below) stored as the camera saw it.
  rot=0; case $o in 3) rot=180 ;; 6) rot=270 ;; 8) rot=90 ;; esac
  convert -size 324x243 "plasma:fractal" -seed "$i" \
    \( -size 324x100 gradient:skyblue-white \) -gravity north -composite \
    \( -size 324x60 xc:darkgreen \) -gravity south -composite \
    -resize 2592x1944\! -rotate $rot -quality 88 "$p"
  day=$(( (i % 28) + 1 )); hour=$(( i % 24 ))
  exiftool -q -overwrite_original -Orientation#=$o -Make=Test -Model=Bench \
    "-DateTimeOriginal=2024:03:$(printf %02d $day) $(printf %02d $hour):00:00" "$p"
  cp "$p" "$t"
  convert "$p" -resize 160x120 -quality 80 "$OUT/thumb.tmp.jpg"
  exiftool -q -overwrite_original "-ThumbnailImage<=$OUT/thumb.tmp.jpg" "$t"
done

# Mirrored orientations: the upright scene stored mirrored (and turned) as
# the tag says; an embedded thumbnail is made from the stored pixels, as a
# camera does.
MIRRORED=${MIRRORED:-8}
ops=([2]="-flop" [4]="-flip" [5]="-transpose" [7]="-transverse")
plain_all=("$OUT/distinct/plain"/*.JPG)
for o in 2 4 5 7; do
  mkdir -p "$OUT/distinct/mirror/$o/thumb" "$OUT/distinct/mirror/$o/plain"
  for ((j = 0; j < MIRRORED; j++)); do
    src=${plain_all[$((j % ${#plain_all[@]}))]}
    name=$(basename "$src")
    t="$OUT/distinct/mirror/$o/thumb/$name"; p="$OUT/distinct/mirror/$o/plain/$name"
    [ -f "$t" ] && [ -f "$p" ] && continue
    convert "$src" -auto-orient ${ops[$o]} -quality 88 "$p"
    exiftool -q -overwrite_original -TagsFromFile "$src" -DateTimeOriginal -Make -Model -Orientation#=$o "$p"
    cp "$p" "$t"
    convert "$p" -resize 160x120 -quality 80 "$OUT/thumb.tmp.jpg"
    exiftool -q -overwrite_original "-ThumbnailImage<=$OUT/thumb.tmp.jpg" "$t"
  done
done
rm -f "$OUT/thumb.tmp.jpg"

link_set() {   # kind target count
  local kind=$1 dir=$2 count=$3
  mkdir -p "$dir"
  local files=("$OUT/distinct/$kind"/*.JPG)
  for ((k = 0; k < count; k++)); do
    local f=${files[$((k % ${#files[@]}))]}
    local l; l=$(printf '%s/P%07d.JPG' "$dir" "$k")
    [ -e "$l" ] || ln "$f" "$l"
  done
}
link_set thumb "$OUT/thumb10k" "$COUNT"
link_set plain "$OUT/plain10k" "$COUNT"

# The mixed folder: half with thumbnails, half without, all eight
# orientations, and broken files.
M="$OUT/mixed2k"; mkdir -p "$M"
files_t=("$OUT/distinct/thumb"/*.JPG); files_p=("$OUT/distinct/plain"/*.JPG)
for ((k = 0; k < 1990; k++)); do
  l=$(printf '%s/IMG_%04d.JPG' "$M" "$k")
  [ -e "$l" ] && continue
  if ((k % 2)); then src=${files_t[$((k % ${#files_t[@]}))]}; else src=${files_p[$((k % ${#files_p[@]}))]}; fi
  o=$((1 + k % 8))
  case $o in
    2|4|5|7)
      if ((k % 2)); then kind=thumb; else kind=plain; fi
      mirrored=("$OUT/distinct/mirror/$o/$kind"/*.JPG)
      src=${mirrored[$(((k / 8) % ${#mirrored[@]}))]} ;;
  esac
  ln "$src" "$l"
done
head -c 40000 "${files_p[0]}" > "$M/broken_truncated.JPG"
: > "$M/broken_empty.JPG"
echo "not a picture" > "$M/broken_text.JPG"
head -c 2000 "${files_t[1]}" > "$M/broken_header.JPG"
for ((k = 0; k < 6; k++)); do cp "$M/broken_text.JPG" "$M/notes_$k.JPG"; done
echo "made $(ls "$M" | wc -l) files in $M"
