#!/usr/bin/env bash
# Runs the effects benchmark beside ImageMagick (the same commands on a
# 12-megapixel picture, one thread, the read time taken off) and ffmpeg's
# xfade (the same number of 1920x1080 transition frames, one thread).
# usage: run_effects_bench.sh [build folder]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
echo "== toolbox (Wine)"
(cd "$BUILD/tests" && "$SRC/tools/wine-exec" "$BUILD" effects_bench.exe)

secs() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
best() { local b=999 t; for _ in 1 2 3; do t=$(secs "$@"); b=$(echo "if ($t < $b) $t else $b" | bc -l); done; echo "$b"; }
echo "== ImageMagick, 4000x3000, -limit thread 1, best of 3, reading the picture taken off"
convert -size 4000x3000 gradient:navy-orange \( -size 400x300 pattern:checkerboard -scale 1000% \) \
  -compose overlay -composite -depth 8 "$TMP/p.mpc"
read=$(best convert -limit thread 1 "$TMP/p.mpc" null:)
im() {
  local name=$1; shift
  local t; t=$(best convert -limit thread 1 "$TMP/p.mpc" "$@" null:)
  printf '  %-18s %8.1f ms\n' "$name" "$(echo "($t - $read) * 1000" | bc -l)"
}
im "blur k3" -blur 1x0.75
im "blur k15" -blur 7x3.75
im "shrp k3" -unsharp 1x0.75+1+0
im "shrp k15" -unsharp 7x3.75+1+0
im "edge k3" -edge 1
im "edge k15" -edge 7
im "hslb 20,150,80" -modulate 80,150,133.333
im "brco 30,-20" -brightness-contrast 30x-20
im "rgbb 50,120,200" -channel R -evaluate multiply .5 -channel G -evaluate multiply 1.2 -channel B -evaluate multiply 2 +channel
im "tint 60" -fill "rgb(151,136,116)" -tint 60

echo "== ffmpeg xfade, 1920x1080, 60 transition frames, one thread"
for kind in wipeleft circleopen radial fade slideright; do
  t=$(secs ffmpeg -v error -threads 1 -filter_threads 1 -filter_complex_threads 1 \
    -f lavfi -i "color=navy:s=1920x1080:r=60:d=1" -f lavfi -i "color=orange:s=1920x1080:r=60:d=1" \
    -filter_complex "[0][1]xfade=transition=$kind:duration=1:offset=0,format=bgra" -frames:v 60 -f null -)
  base=$(secs ffmpeg -v error -threads 1 -filter_threads 1 -filter_complex_threads 1 \
    -f lavfi -i "color=navy:s=1920x1080:r=60:d=1" -vf format=bgra -frames:v 60 -f null -)
  printf '  %-18s %8.2f ms a frame (sources and format taken off: %.2f)\n' "$kind" \
    "$(echo "$t * 1000 / 60" | bc -l)" "$(echo "($t - $base) * 1000 / 60" | bc -l)"
done
