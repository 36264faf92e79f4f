#!/usr/bin/env bash
# Benchmark (not a test): a show of 100 12-megapixel JPEGs (ten pictures,
# each ten times) exported as a 640 x 480 movie by export_bench.exe under
# Wine beside ffmpeg's scale, pad and Motion-JPEG encode of the same files
# (one thread, as ours), and its "SlideData.ksd" (new, then replacing the old
# one, which flushes it first) beside cat of the JPEGs (plain, through a pipe,
# and over the last file with a sync),
# in the same run, files read once before so both find them cached. Then
# rounds of the data file alone beside cat, taking turns (KSD_ROUNDS, 5 by
# default; best and median of each); KSD_ONLY=1 leaves out the movie.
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
if [ "${KSD_ONLY:-0}" != 1 ]; then
  t0=$(now)
  ffmpeg -v error -y -threads 1 -f concat -safe 0 -i "$BENCH/list.txt" -filter_threads 1 \
    -vf "scale=640:480:force_original_aspect_ratio=decrease,pad=640:480:(ow-iw)/2:(oh-ih)/2" \
    -c:v mjpeg -q:v 3 -threads 1 "$BENCH/ffmpeg.mov"
  t1=$(now)
  printf 'ffmpeg scale, pad, mjpeg (one thread): %.0f ms\n' "$(ms "$t0" "$t1")"
fi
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
if [ "${KSD_ONLY:-0}" != 1 ]; then
  "$KEM_WINE" "$PROGRAM" "$(winpath "$BENCH/ours.mov")" "$(winpath "$BENCH/SlideData.ksd")" "${wins[@]}" | tr -d '\r'
  ffprobe -v error -select_streams v -count_frames -show_entries stream=codec_name,width,height,nb_read_frames \
    -of csv=p=0 "$BENCH/ours.mov"
fi
# best and median of the numbers on stdin
stats() { sort -n | awk '{v[NR]=$1} END {printf "best %.0f ms, median %.0f ms", v[1], (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
cat_new=() cat_over=() ours_new=() ours_over=()
for round in $(seq "${KSD_ROUNDS:-5}"); do
  rm -f "$BENCH/cat.out"
  t0=$(now); cat "${files[@]}" > "$BENCH/cat.out"; t1=$(now)
  cat "${files[@]}" > "$BENCH/cat.out"; sync "$BENCH/cat.out"; t2=$(now)
  rm -f "$BENCH/cat.out"
  cat_new+=("$(ms "$t0" "$t1")"); cat_over+=("$(ms "$t1" "$t2")")
  out=$("$KEM_WINE" "$PROGRAM" - "$(winpath "$BENCH/SlideData.ksd")" "${wins[@]}" | tr -d '\r')
  echo "round $round: cat ${cat_new[-1]%.*} ms, over the last with sync ${cat_over[-1]%.*} ms"
  echo "$out" | sed 's/^/  /'
  ours_new+=("$(echo "$out" | sed -n 's/.*a new file: \([0-9]*\) ms.*/\1/p')")
  ours_over+=("$(echo "$out" | sed -n 's/.*replacing the old one: \([0-9]*\) ms.*/\1/p')")
done
echo "SlideData.ksd, a new file: $(printf '%s\n' "${ours_new[@]}" | stats); cat: $(printf '%s\n' "${cat_new[@]}" | stats)"
echo "SlideData.ksd replacing: $(printf '%s\n' "${ours_over[@]}" | stats); cat over it, then sync: $(printf '%s\n' "${cat_over[@]}" | stats)"
echo "load after: $(uptime)"
