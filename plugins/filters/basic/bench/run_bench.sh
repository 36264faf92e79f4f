#!/usr/bin/env bash
# Each general filter's Apply on a 12-megapixel picture (4000 x 3000) beside
# ImageMagick's same operation, in the same run, one thread each. The
# ImageMagick time is that of the operation on n copies of the picture in
# one run less that of the same run without it, divided by n (reading the
# picture taken off, nothing written; n is 10 for operations under a fifth
# of a second, else 2).
#   plugins/filters/basic/bench/run_bench.sh [build folder]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../base/bench/picture.sh" ifpbasic "${1:-}"

run() {   # seconds of one ImageMagick run on n copies of the picture, best of three
  local n=$1 best=999
  shift
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N)
    convert -limit thread 1 "$DIR/big.mpc" -duplicate $((n - 1)) "$@" null:
    e=$(date +%s.%N)
    best=$(python3 -c "print(min($best, $e - $s))")
  done
  echo "$best"
}
im() {   # seconds of one operation
  local one n
  one=$(python3 -c "print($(run 1 "$@") - $(run 1))")
  n=$(python3 -c "print(10 if $one < 0.2 else 2)")
  python3 -c "print(max(($(run "$n" "$@") - $(run "$n")) / $n, 0.0001))"
}
declare -A ops=(
  [rotate90]="-rotate 90" [rotate180]="-rotate 180" [flop]="-flop" [flip]="-flip" [resize50]="-sample 50%"
  [crop]="-crop 2000x1500+1000+750" [brightness]="-brightness-contrast 20x30" [gamma]="-gamma 0.6"
  [balance]="-channel R -evaluate multiply 1.5" [sepia]="-sepia-tone 80%" [monochrome]="-colorspace Gray"
  [blur1]="-blur 1x0.75" [blur7]="-blur 7x3.75" [sharpen1]="-unsharp 1x0.75+1+0" [sharpen7]="-unsharp 7x3.75+1+0"
  [edge1]="-edge 1" [edge7]="-edge 7" [hue]="-modulate 90,130,116.667"
)
cd "$BUILD/tests/ifpbasic"
ours=$(xvfb-run -a "$SRC/tools/wine-exec" "$BUILD" "$BUILD/tests/ifpbasic/filter_bench.exe" 'bench\big.bmp' 2>/dev/null | tr -d '\r')
printf "%-12s %10s %14s %8s\n" filter "ours ms" "ImageMagick ms" ratio
while read -r name ms; do
  [ -n "${ops[$name]:-}" ] || continue
  t=$(im ${ops[$name]})
  python3 -c "
im = $t * 1000
print('%-12s %10.1f %14.1f %8.2f' % ('$name', $ms, im, $ms / im))"
done <<< "$ours"
