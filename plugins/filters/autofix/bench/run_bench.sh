#!/usr/bin/env bash
# Instant Fix and the distortion remap on a 12-megapixel picture (4000 x
# 3000) beside ImageMagick's nearest operations in the same run, one thread
# each: "-auto-level -auto-gamma", and "-filter point -interpolate bilinear
# -distort Barrel". The ImageMagick time is that of the operation less that
# of the same run without it (reading the picture taken off, nothing
# written), the best of three.
#   plugins/filters/autofix/bench/run_bench.sh [build folder]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../base/bench/picture.sh" ifpautofix "${1:-}"
run() {
  local best=999
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N)
    convert -limit thread 1 "$DIR/big.mpc" "$@" null:
    e=$(date +%s.%N)
    best=$(python3 -c "print(min($best, $e - $s))")
  done
  echo "$best"
}
base=$(run)
declare -A ops=([autofix]="-auto-level -auto-gamma"
                [remap]="-filter point -interpolate bilinear -distort Barrel 0.0,0.0,-0.08")
cd "$BUILD/tests/ifpautofix"
ours=$(xvfb-run -a "$SRC/tools/wine-exec" "$BUILD" "$BUILD/tests/ifpautofix/fix_bench.exe" 'bench\big.bmp' 2>/dev/null | tr -d '\r')
printf "%-10s %10s %14s %8s\n" step "ours ms" "ImageMagick ms" ratio
while read -r name ms; do
  t=$(run ${ops[$name]})
  python3 -c "
im = max($t - $base, 0.0001) * 1000
print('%-10s %10.1f %14.1f %8.2f' % ('$name', $ms, im, $ms / im))"
done <<< "$ours"
