#!/usr/bin/env bash
# Runs the catalogue benchmark on folders of pictures made by
# make_pictures.sh, each time next to exiv2 reading the same files' tags
# and thumbnails. Usage: run_bench.sh BUILD_DIR FOLDER... (folders below
# BUILD_DIR, which Wine sees as drive Y:).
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
  ( cd "$BENCH_DIR" && "$KEM_WINE" kemcat_bench.exe "$win" 1000 720 </dev/null 2>/dev/null | tr -d '\r' )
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
done
