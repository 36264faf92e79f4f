#!/usr/bin/env bash
# The JPEG library's benchmark: 12-megapixel camera-like JPEGs made with
# ImageMagick, read from the file whole and at 1/2, 1/4 and 1/8 by ijl15
# (under Wine) and by djpeg, in the same run. Each figure is the median of
# ROUNDS reads in ms, with the smallest and largest beside it.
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

# "median min-max" in ms of ROUNDS runs of a command
stats() {
  local ts=()
  for _ in $(seq "$ROUNDS"); do
    local t0 t1; t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    ts+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${ts[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f %.2f %.2f", a[int((NR+1)/2)]/1000, a[1]/1000, a[NR]/1000}'
}

source "$SRC/tools/wine-env.sh" "$BUILD"
# Each file is timed by both tools one right after the other, so that both
# see the same load on a shared machine.
printf '%-18s %-7s %22s %22s %6s\n' file scale 'djpeg med (min-max)' 'ijl15 med (min-max)' ratio
for f in "${files[@]}"; do
  ijl=$("$KEM_WINE" "$BUILD/tests/ijl15_bench.exe" "$ROUNDS" "Y:\\bench\\ijl15\\$f" 2>/dev/null | tr -d '\r')
  for sc in full:1/1 half:1/2 quarter:1/4 eighth:1/8; do
    mode=${sc%%:*}; frac=${sc#*:}
    read -r dm dlo dhi <<<"$(stats djpeg -scale "$frac" -outfile /dev/null "$dir/$f")"
    read -r im ilo ihi <<<"$(echo "$ijl" | awk -v m="$mode" '$2==m {print $4, $5, $6}')"
    printf '%-18s %-7s %8s (%5s-%5s) %8s (%5s-%5s) %6s\n' "$f" "$frac" "$dm" "$dlo" "$dhi" "$im" "$ilo" "$ihi" \
      "$(awk -v a="$im" -v b="$dm" 'BEGIN{printf "%.2f", a/b}')"
  done
  echo "$ijl" | awk '$2=="memory" {printf "%-18s memory: ijl15 whole picture from a buffer %s (%s-%s)\n", "", $4, $5, $6}'
done
echo "(ms, median of $ROUNDS with min-max; ijl15 = params read + decode on one record from the file; ratio = ijl15 / djpeg)"
