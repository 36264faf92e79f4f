#!/usr/bin/env bash
# Runs the catalogue benchmark on folders of pictures made by
# make_pictures.sh, each time next to exiv2 reading the same files' tags
# and thumbnails. Usage: run_bench.sh BUILD_DIR FOLDER... (folders below
# BUILD_DIR, which Wine sees as drive Y:). KEMCAT_ROUNDS=5 runs each folder
# five times and prints the median and spread of both.
set -uo pipefail
BUILD=$(cd "$1" && pwd); shift
source "$(dirname "$0")/../../../../tools/wine-env.sh" "$BUILD"
export WINEPREFIX=${KEMCAT_PREFIX:-$WINEPREFIX}
# The program folder and the benchmark are copied first, so that a build
# meanwhile does not change the libraries under the running benchmark.
BENCH_DIR="$BUILD/benchsnap"
rm -rf "$BENCH_DIR"
mkdir -p "$BENCH_DIR"
cp -a "$BUILD/bin/." "$BENCH_DIR/"
cp "$BUILD/tests/catbench/kemcat_bench.exe" "$BENCH_DIR/"
export WINEPATH='Y:\benchsnap'
for folder in "$@"; do
  abs=$(cd "$folder" && pwd)
  rel=${abs#"$BUILD"/}
  win="Y:\\${rel//\//\\}"
  n=$(find "$abs" -maxdepth 1 -type f | wc -l)
  echo "== $rel ($n files)"
  # Warm the disk cache once for both.
  cat "$abs"/* > /dev/null
  # KEMCAT_ROUNDS runs (default 1), each catalogue run followed by exiv2 on
  # the same files; the figures' median and spread follow the rounds.
  : > "$BENCH_DIR/rounds.txt"
  for ((r = 1; r <= ${KEMCAT_ROUNDS:-1}; r++)); do
    line=$( cd "$BENCH_DIR" && "$KEM_WINE" kemcat_bench.exe "$win" 1000 720 </dev/null 2>/dev/null | tr -d '\r' )
    echo "$line"
    t0=$(date +%s.%N)
    find "$abs" -maxdepth 1 -type f -print0 | xargs -0 -n 500 exiv2 -q -pa > /dev/null 2>&1
    t1=$(date +%s.%N)
    out=$(mktemp -d)
    find "$abs" -maxdepth 1 -type f -print0 | xargs -0 -n 500 exiv2 -q -f -et -l "$out" > /dev/null 2>&1
    t2=$(date +%s.%N)
    rm -rf "$out"
    awk -v a="$t0" -v b="$t1" -v c="$t2" -v n="$n" 'BEGIN {
      printf "exiv2 tags %.0f ms, thumbnails %.0f ms, together %.0f ms, %.2f ms per file\n",
        (b-a)*1000, (c-b)*1000, (c-a)*1000, (c-a)*1000/n }'
    first=$(echo "$line" | awk '{for (i = 1; i < NF; i++) if ($i == "first_screen_ms") print $(i+1)}' | tail -1)
    all=$(echo "$line" | awk '{for (i = 1; i < NF; i++) if ($i == "all_ms") print $(i+1)}' | tail -1)
    echo "${first:-0} ${all:-0} $(awk -v a="$t0" -v c="$t2" 'BEGIN {printf "%.0f", (c-a)*1000}') \
$(awk -v b="$t1" -v c="$t2" 'BEGIN {printf "%.0f", (c-b)*1000}')" >> "$BENCH_DIR/rounds.txt"
  done
  if [ "${KEMCAT_ROUNDS:-1}" -gt 1 ]; then
    for col in 1:"first screen" 2:"all thumbnails" 3:"exiv2 tags+thumbnails" 4:"exiv2 thumbnails (-et)"; do
      sort -n -k"${col%%:*}" "$BENCH_DIR/rounds.txt" | awk -v k="${col%%:*}" -v what="${col#*:}" \
        '{v[NR] = $k} END {printf "%-24s median %6.0f ms (%.0f-%.0f) over %d rounds\n", what, v[int((NR+1)/2)], v[1], v[NR], NR}'
    done
  fi
done
