#!/usr/bin/env bash
# Benchmark (not a test): 12-megapixel camera JPEGs in a 1920 x 1080 show.
# A slide's preparation (decode, fit on black, file name and date captions)
# by slide_bench.exe under Wine beside djpeg's full decode of the same file
# in the same run (best of three each), and the real length of every
# transition of a full-screen show (the goal: one second each).
# usage: run_bench.sh [BUILD_DIR]   (after a build)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/slideshow
PROGRAM=$BUILD/tests/slideshow/slide_bench.exe
[ -f "$PROGRAM" ] || { echo "build first: $PROGRAM is missing" >&2; exit 1; }
command -v djpeg >/dev/null || { echo "djpeg is needed: apt-get install libjpeg-turbo-progs" >&2; exit 1; }
mkdir -p "$BENCH"
for i in 1 2 3; do
  f=$BENCH/pic$i.jpg
  [ -f "$f" ] || convert -size 4000x3000 plasma:fractal -seed $i -quality 92 "$f"
done
source "$SRC/tools/wine-env.sh" "$BUILD"
source "$SRC/tools/bench-env.sh"
# A 1920 x 1080 screen of its own.
mkdir -p "$BENCH"; rm -f "$BENCH/display"
Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$BENCH/display" >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
for i in $(seq 50); do [ -s "$BENCH/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$BENCH/display")
echo "load before: $(uptime)"
for i in 1 2 3; do
  f=$BENCH/pic$i.jpg
  cat "$f" > /dev/null
  b=
  for r in 1 2 3; do
    t0=$(now); djpeg -outfile /dev/null "$f"; t1=$(now)
    b=$(best "$b" "$(ms "$t0" "$t1")")
  done
  printf 'djpeg pic%d.jpg: %.0f ms\n' "$i" "$b"
done
cd "$BUILD/tests/slideshow"
"$KEM_WINE" "$PROGRAM" 3 "$(winpath "$BENCH/pic1.jpg")" "$(winpath "$BENCH/pic2.jpg")" "$(winpath "$BENCH/pic3.jpg")" | tr -d '\r'
