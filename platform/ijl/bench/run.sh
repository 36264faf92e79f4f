#!/usr/bin/env bash
# The JPEG library's benchmark: 12-megapixel camera-like JPEGs made with
# ImageMagick, decoded whole and at 1/8 by ijl15 (under Wine) and by djpeg,
# in the same run. Each figure is the best of ROUNDS decodes, in ms.
#   run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
ROUNDS=${2:-5}
command -v djpeg >/dev/null || { echo "run.sh: djpeg (libjpeg-turbo-progs) is missing" >&2; exit 1; }
dir="$BUILD/bench/ijl15"
mkdir -p "$dir"
# 4000 x 3000: a smooth scene with fine detail and sensor-like noise, at
# the qualities and subsampling cameras write.
make() {
  local out=$1; shift
  [ -f "$dir/$out" ] || convert -size 4000x3000 gradient:'#203060-#e0c080' \
    \( -size 4000x3000 xc: +noise Random -blur 0x2 -colorspace Gray \) -compose overlay -composite \
    -attenuate 0.3 +noise Gaussian "$@" "$dir/$out"
}
make cam420_q92.jpg -sampling-factor 2x2 -quality 92
make cam422_q95.jpg -sampling-factor 2x1 -quality 95
make cam420_q80.jpg -sampling-factor 2x2 -quality 80
# A smooth scene without sensor noise (sky, studio background).
[ -f "$dir/smooth420_q92.jpg" ] || convert -size 4000x3000 gradient:'#203060-#e0c080' \
  \( -size 4000x3000 xc: +noise Random -blur 0x2 -colorspace Gray \) -compose overlay -composite \
  -sampling-factor 2x2 -quality 92 "$dir/smooth420_q92.jpg"
files=(cam420_q92.jpg cam422_q95.jpg cam420_q80.jpg smooth420_q92.jpg)

best() {  # best wall time in ms of ROUNDS runs of a command
  local b=
  for _ in $(seq "$ROUNDS"); do
    local t0 t1 ms; t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
  done
  printf '%d.%03d' $((b / 1000)) $((b % 1000))
}

source "$SRC/tools/wine-env.sh" "$BUILD"
# Each file is timed by both tools one right after the other, so that both
# see the same load on a shared machine.
printf '%-18s %10s %10s %10s %10s %8s %8s\n' file djpeg ijl15 djpeg/8 ijl15/8 ratio full/8
for f in "${files[@]}"; do
  ijl=$("$KEM_WINE" "$BUILD/tests/ijl15_bench.exe" "$ROUNDS" "Y:\\bench\\ijl15\\$f" 2>/dev/null | tr -d '\r')
  dj=$(best djpeg -outfile /dev/null "$dir/$f")
  dj8=$(best djpeg -scale 1/8 -outfile /dev/null "$dir/$f")
  ij=$(echo "$ijl" | awk '$2=="full" {print $4}')
  ij8=$(echo "$ijl" | awk '$2=="eighth" {print $4}')
  printf '%-18s %10s %10s %10s %10s %8s %8s\n' "$f" "$dj" "$ij" "$dj8" "$ij8" \
    "$(awk -v a="$ij" -v b="$dj" 'BEGIN{printf "%.2f", a/b}')" \
    "$(awk -v a="$ij" -v b="$ij8" 'BEGIN{printf "%.1f", a/b}')"
done
echo "(ms, best of $ROUNDS; ratio = ijl15 full / djpeg full; full/8 = ijl15 full / ijl15 1/8)"
