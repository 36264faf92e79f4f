#!/usr/bin/env bash
# The panorama's benchmark (by hand, after a build; not a test), in one run:
# - Save at Large of an eight-shot cylindrical free stitch (the 4000 x 3000
#   shots of the comparison's "big" set) beside nona + enblend rendering the
#   placement that the outside pipeline found for the same shots (its
#   matching and optimising are done first and not timed);
# - MakeVR of a 2400 x 7200 turned panorama beside ffmpeg writing the same
#   25 strips of 2400 x 300 as Photo-JPEG into a MOV.
#   plugins/panorama/bench/run_bench.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
python=/usr/bin/python3
sets=$build/tests/panorama/sets
work=$build/tests/panorama/bench
mkdir -p "$sets" "$work"
winpath() { echo "Y:${1#$build}" | tr / '\\'; }
seconds() { local s=$(date +%s.%N); "$@" >/dev/null 2>&1; echo "$(date +%s.%N) - $s" | bc; }

[ -f "$sets/big/set.txt" ] || $python "$src/plugins/panorama/tests/compare/make_sets.py" "$sets" --big

echo "== Save at Large, eight 4000 x 3000 shots, cylindrical"
(cd "$build/tests/panorama" && "$src/tools/wine-exec" "$build" ./pano_bench.exe save \
  "$(winpath "$sets/big")" "$(winpath "$work/ours_large.bmp")")
pipe=$work/pipe; rm -rf "$pipe"; mkdir -p "$pipe"
(
  cd "$pipe"
  pto_gen -o p.pto -p 1 -f 51.3 "$sets"/big/shot_*.tif >/dev/null
  cpfind --linearmatch -o p.pto p.pto >/dev/null
  autooptimiser -a -m -l -s -o p.pto p.pto >/dev/null
  pano_modify --canvas=AUTO --crop=AUTO -o p.pto p.pto >/dev/null
  echo "nona + enblend on the pipeline's placement: $(seconds sh -c 'nona -m TIFF_m -o part p.pto && enblend -o pipe.tif part*.tif') s"
)

echo "== MakeVR of a 2400 x 7200 panorama"
pic=$work/turned.bmp
[ -f "$pic" ] || convert -seed 5 -size 600x1800 plasma:fractal -resize 2400x7200! -type TrueColor "BMP3:$pic"
(cd "$build/tests/panorama" && "$src/tools/wine-exec" "$build" ./pano_bench.exe vr \
  "$(winpath "$pic")" "$(winpath "$work/ours.mov")")
echo "ffmpeg, the same 25 strips as Photo-JPEG in a MOV: $(seconds ffmpeg -y -v error -i "$pic" \
  -vf 'pad=2400:7500,untile=1x25' -c:v mjpeg -q:v 3 -f mov "$work/ffmpeg.mov") s"
ffprobe -v error -select_streams v -show_entries stream=width,height,nb_frames -of csv=p=0 "$work/ours.mov"
