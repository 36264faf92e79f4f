#!/usr/bin/env bash
# Stitches the shot sets with the engine (stitch_compare) and with the
# outside pipeline (pto_gen, cpfind, autooptimiser, nona, enblend), then
# measures both against the true pictures with evaluate.py.
#
#   run_compare.sh [build folder]          the three comparison sets
#   run_compare.sh [build folder] --bench  eight 12-megapixel shots of a
#                                          cylinder: times from files to the
#                                          full-size render, both stitchers
#   run_compare.sh [build folder] --truth  the ground-truth landscape of the
#                                          suite's test: time, PSNR and the
#                                          largest step, both stitchers
# Run by hand after a build; the sets go to <build>/tests/panorama/sets.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(cd "$here/../../../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
bench=${2:-}
python=/usr/bin/python3
sets=$build/tests/panorama/sets
mkdir -p "$sets"

# The pipeline on one set; prints its seconds. Cuts of one flat picture are
# shot with a 1-degree lens (so that turning the camera is a shift to within
# a tenth of a pixel), the cylinder's shots with their own lens; the output
# keeps the shots' scale (one output pixel per shot pixel at the centre).
pipeline() {
  local dir=$1 fov=1 proj=0 photometric=
  [ -f "$dir/lens.txt" ] && fov=$(cat "$dir/lens.txt") && proj=1
  [ "$(basename "$dir")" = off ] || [ "$(basename "$dir")" = truth ] && photometric=-m
  local work=$dir/.pipe
  rm -rf "$work"; mkdir -p "$work"
  local start; start=$(date +%s.%N)
  (
    cd "$work"
    pto_gen -o p.pto -p 0 -f "$fov" ../shot_*.tif >/dev/null
    cpfind --linearmatch -o p.pto p.pto >/dev/null
    autooptimiser -p $photometric -o p.pto p.pto >/dev/null
    pano_modify --projection=$proj --fov=AUTO --canvas=AUTO -o p.pto p.pto >/dev/null
    $python - "$fov" "$proj" p.pto <<'EOF'
import math, re, sys
fov, proj, path = float(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
text = open(path).read()
line = re.search(r"^p .*$", text, re.M).group(0)
w = int(re.search(r" w(\d+)", line).group(1)); h = int(re.search(r" h(\d+)", line).group(1))
v = math.radians(float(re.search(r" v([\d.]+)", line).group(1)))
shot_w = int(re.search(r"^i .*?\bw(\d+)", text, re.M).group(1))
F = shot_w / (2 * math.tan(math.radians(fov) / 2))
nw = round(F * v) if proj == 1 else round(2 * F * math.tan(v / 2))
nh = round(h * nw / w)
new = re.sub(r" w\d+", f" w{nw}", line); new = re.sub(r" h\d+", f" h{nh}", new)
new = re.sub(r' S[\d,]+', '', new)
open(path, "w").write(text.replace(line, new))
EOF
    nona -m TIFF_m -o part p.pto >/dev/null
    enblend -o pipe.tif part*.tif >/dev/null 2>&1
  )
  local end; end=$(date +%s.%N)
  mv "$work/pipe.tif" "$dir/pipe.tif"
  rm -rf "$work"
  echo "$end - $start" | bc
}

# Wine sees the build folder as drive Y:.
winpath() { echo "Y:${1#$build}" | tr / '\\'; }

if [ "$bench" = --truth ]; then
  dir=$sets/truth
  $python "$here/../make_truth_scene.py" "$dir"
  for f in "$dir"/shot_*.bmp; do convert "$f" "${f%.bmp}.tif"; done
  # The shots' lens: 800 pixels across at F = 600; a cylinder out.
  $python -c 'import math; print(round(2 * math.degrees(math.atan(400 / 600)), 4))' > "$dir/lens.txt"
  echo "== engine, from the files to the full-size render"
  start=$(date +%s.%N)
  (cd "$build/tests/panorama" && "$src/tools/wine-exec" "$build" ./stitch_compare.exe "$(winpath "$dir")")
  echo "engine seconds (with Wine's start): $(echo "$(date +%s.%N) - $start" | bc)"
  echo "== pipeline, same shots"
  echo "pipeline seconds: $(pipeline "$dir")"
  echo "== both against the landscape"
  echo "engine:"; $python "$here/../check_ground_truth.py" "$dir" || true
  echo "pipeline:"; $python "$here/../check_ground_truth.py" "$dir" "$dir/pipe.tif" || true
  exit 0
fi

if [ "$bench" = --bench ]; then
  [ -f "$sets/big/set.txt" ] || $python "$here/make_sets.py" "$sets" --big
  echo "== engine, from files to the full-size render (pause 0)"
  (cd "$build/tests/panorama" && "$src/tools/wine-exec" "$build" ./stitch_compare.exe bench "$(winpath "$sets/big")")
  echo "== pipeline, same shots"
  echo "pipeline seconds: $(pipeline "$sets/big")"
  exit 0
fi

$python "$here/make_sets.py" "$sets"
echo "== engine (its own measure of the places it found)"
(cd "$build/tests/panorama" && "$src/tools/wine-exec" "$build" ./stitch_compare.exe \
  "$(winpath "$sets/grid")" "$(winpath "$sets/off")" "$(winpath "$sets/cyl")")
(cd "$build/tests/panorama" && "$src/tools/wine-exec" "$build" ./stitch_compare.exe markers "$(winpath "$sets/markers")")
echo "== pipeline"
for s in grid off cyl; do
  echo "$s: $(pipeline "$sets/$s") s"
done
echo "== both, measured alike against the true pictures"
printf '%-6s %-9s %10s %10s %8s\n' set stitcher "align max" "align mean" seam
for s in grid off cyl; do
  $python "$here/evaluate.py" "$sets/$s" "$sets/$s/ours.bmp" engine
  $python "$here/evaluate.py" "$sets/$s" "$sets/$s/pipe.tif" pipeline
done
