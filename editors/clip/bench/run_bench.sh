#!/usr/bin/env bash
# Runs the frame-by-frame sepia benchmark on a one-minute (and a ten-minute,
# for the peak memory) 640x480 29.97 fps Motion-JPEG movie, with ffmpeg's
# colorchannelmixer sepia to Motion-JPEG on one thread in the same run.
# usage: run_bench.sh [build folder]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
DIR=$BUILD/tests/bench_clip
mkdir -p "$DIR"
for min in 1 10; do
  [ -f "$DIR/movie_${min}min.mov" ] || ffmpeg -v error -f lavfi -i "testsrc2=size=640x480:rate=30000/1001:duration=$((min * 60))" \
    -c:v mjpeg -q:v 4 -y "$DIR/movie_${min}min.mov"
done
for min in 1 10; do
  echo "== toolbox (Wine), $min minute(s)"
  (cd "$BUILD/tests" && "$SRC/tools/wine-exec" "$BUILD" clip_bench.exe "bench_clip\\movie_${min}min.mov" "bench_clip\\sepia_${min}min.mov")
done
echo "== ffmpeg, one thread, 1 minute"
s=$(date +%s.%N)
ffmpeg -v error -threads 1 -i "$DIR/movie_1min.mov" -an -filter_threads 1 \
  -vf colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131 -c:v mjpeg -q:v 4 -threads 1 \
  -y "$DIR/ffmpeg_sepia.mov"
e=$(date +%s.%N)
echo "colorchannelmixer sepia to mjpeg: $(echo "$e - $s" | bc -l | cut -c1-5) s"
