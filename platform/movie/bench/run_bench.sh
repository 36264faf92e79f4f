#!/usr/bin/env bash
# Runs the movie benchmark on a one-minute 640x480 Motion-JPEG movie, with
# ffmpeg doing the same work on the same file in the same run.
# usage: run_bench.sh [build folder]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
DIR=$BUILD/tests/bench_movies
[ -f "$DIR/bench_640x480.avi" ] || python3 "$SRC/tools/make_movie_fixtures.py" "$DIR" --bench >/dev/null
MOVIE=$DIR/bench_640x480.avi
echo "== toolbox (Wine)"
(cd "$BUILD/tests" && "$SRC/tools/wine-exec" "$BUILD" movie_bench.exe 'bench_movies\bench_640x480.avi')
echo "== ffmpeg, same file"
s=$(date +%s.%N); ffmpeg -v error -i "$MOVIE" -frames:v 1 -f rawvideo -pix_fmt bgra -y /dev/null; e=$(date +%s.%N)
echo "open and first frame: $(echo "($e - $s) * 1000" | bc -l | cut -c1-6) ms"
s=$(date +%s.%N); ffmpeg -v error -threads 1 -i "$MOVIE" -an -pix_fmt bgra -f null -; e=$(date +%s.%N)
echo "decoded 1800 frames (one thread, to BGRA) in $(echo "$e - $s" | bc -l | cut -c1-5) s: $(echo "1800 / ($e - $s)" | bc -l | cut -c1-6) frames/s"
