#!/usr/bin/env bash
# Benchmark (not a test): a show of 100 12-megapixel JPEGs (ten pictures,
# each ten times) exported as a 640 x 480 movie by export_bench.exe under
# Wine beside ffmpeg's scale, pad and Motion-JPEG encode of the same files
# (one thread, as ours), and its "SlideData.ksd" (new, then replacing the old
# one, which flushes it first) beside cat of the JPEGs (plain, through a pipe,
# and over the last file with a sync),
# in the same run, files read once before so both find them cached.
# usage: run_export_bench.sh [BUILD_DIR]   (after a build)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/slideexport
PROGRAM=$BUILD/tests/slideshow/export_bench.exe
[ -f "$PROGRAM" ] || { echo "build first: $PROGRAM is missing" >&2; exit 1; }
mkdir -p "$BENCH"
for i in 0 1 2 3 4 5 6 7 8 9; do
  f=$BENCH/pic$i.jpg
  [ -f "$f" ] || convert -size 4000x3000 plasma:fractal -seed $i -quality 92 "$f"
done
source "$SRC/tools/wine-env.sh" "$BUILD"
source "$SRC/tools/bench-env.sh"
bench_display "$BENCH"
files=(); wins=()
: > "$BENCH/list.txt"
for r in $(seq 10); do
  for i in 0 1 2 3 4 5 6 7 8 9; do
    files+=("$BENCH/pic$i.jpg"); wins+=("$(winpath "$BENCH/pic$i.jpg")")
    printf "file '%s'\nduration 0.2\n" "$BENCH/pic$i.jpg" >> "$BENCH/list.txt"
  done
done
cat "${files[@]}" > /dev/null
echo "load before: $(uptime)"
t0=$(now)
ffmpeg -v error -y -threads 1 -f concat -safe 0 -i "$BENCH/list.txt" -filter_threads 1 \
  -vf "scale=640:480:force_original_aspect_ratio=decrease,pad=640:480:(ow-iw)/2:(oh-ih)/2" \
  -c:v mjpeg -q:v 3 -threads 1 "$BENCH/ffmpeg.mov"
t1=$(now)
printf 'ffmpeg scale, pad, mjpeg (one thread): %.0f ms\n' "$(ms "$t0" "$t1")"
rm -f "$BENCH/cat.out"
t0=$(now); cat "${files[@]}" > "$BENCH/cat.out"; t1=$(now)
printf 'cat of the 100 JPEGs: %.0f ms\n' "$(ms "$t0" "$t1")"
# cat copies inside the kernel (copy_file_range); through a pipe it reads
# and writes as a program that holds the bytes does.
rm -f "$BENCH/cat.out"
t0=$(now); cat "${files[@]}" | cat > "$BENCH/cat.out"; t1=$(now)
printf 'cat of the 100 JPEGs through a pipe: %.0f ms\n' "$(ms "$t0" "$t1")"
t0=$(now); cat "${files[@]}" > "$BENCH/cat.out"; sync "$BENCH/cat.out"; t1=$(now)
printf 'cat of the 100 JPEGs over the last, then sync: %.0f ms\n' "$(ms "$t0" "$t1")"
rm -f "$BENCH/cat.out"
cd "$BUILD/tests/slideshow"
"$KEM_WINE" "$PROGRAM" "$(winpath "$BENCH/ours.mov")" "$(winpath "$BENCH/SlideData.ksd")" "${wins[@]}" | tr -d '\r'
ffprobe -v error -select_streams v -count_frames -show_entries stream=codec_name,width,height,nb_read_frames \
  -of csv=p=0 "$BENCH/ours.mov"
echo "load after: $(uptime)"
