#!/usr/bin/env bash
# Runs the browser benchmark on two 12-megapixel camera-like JPEGs (fine
# detail and sensor noise, as cameras write them, 4:2:0 at quality 92), with djpeg
# decoding the same file in the same run (median and spread of 5).
# Usage: run_bench.sh [build dir]
# Runs on $DISPLAY when KEM_USE_DISPLAY is set, else on an Xvfb of its own.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
dir=$BUILD/tests/browser/bench_pictures
mkdir -p "$dir/two"
for n in 1 2; do
  f=$dir/two/IMG_000$n.JPG
  [ -f "$f" ] || convert -size 4000x3000 gradient:'#203060-#e0c080' \
    \( -size 4000x3000 xc: -seed $n +noise Random -blur 0x2 -colorspace Gray \) -compose overlay -composite \
    -attenuate 0.3 +noise Gaussian -sampling-factor 2x2 -quality 92 "$f"
done
identify -format '%f: %wx%h, %b\n' "$dir/two/IMG_0001.JPG"

# "median (min-max)" in ms of 5 runs of a command
stats() {
  local ts=()
  for _ in 1 2 3 4 5; do
    local t0 t1; t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    ts+=($(( (t1 - t0) / 100000 )))
  done
  printf '%s\n' "${ts[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f ms (%.1f-%.1f)", a[3]/10, a[1]/10, a[5]/10}'
}

source "$SRC/plugins/browser/bench/bench-display.sh" "$([ -n "${KEM_USE_DISPLAY:-}" ] || echo own)" -w
folder=$(win "$dir/two")
cd "$BUILD/tests/browser"
out=$(timeout 300 "$SRC/tools/wine-exec" "$BUILD" ./browser_bench.exe "$folder" 5 | tr -d '\r')
echo "$out"
echo "anchors, same run:"
printf '  %-32s %s\n' "djpeg, full decode:" "$(stats djpeg -outfile /dev/null "$dir/two/IMG_0001.JPG")"
printf '  %-32s %s\n' "djpeg to BMP:" "$(stats djpeg -bmp -outfile /dev/null "$dir/two/IMG_0001.JPG")"
