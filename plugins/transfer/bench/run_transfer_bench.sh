#!/usr/bin/env bash
# A card of 300 camera JPEGs (about 1.5 MB each, their own shooting dates)
# sorted into year/month/day folders by the transfer worker
# (transfer_bench.exe under Wine), by exiftool (-o . '-Directory<
# DateTimeOriginal' -d %Y/%m/%d) and copied flat by cp, from the page
# cache; then the shooting dates of the 300 files read one after another by
# the transfer's date reader. ROUNDS rounds (default 5), interleaved, and
# the median of each is compared (the machine is shared).
# usage: run_transfer_bench.sh [BUILD_DIR]   (after a build)
#        TRANSFER_BENCH=path.exe run_transfer_bench.sh ...   times another build of it
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/transfer
CARD=$BENCH/card/DCIM/100BENCH
OUT=$BENCH/out
ROUNDS=${ROUNDS:-5}
PROGRAM=${TRANSFER_BENCH:-$BUILD/tests/transfer_bench.exe}
if [ ! -f "$CARD/IMG_0300.JPG" ]; then
  echo "making the card in $BENCH/card"
  python3 "$SRC/plugins/transfer/bench/make_camera.py" "$BENCH/card" 300
fi
echo "load before: $(uptime)"
cat "$CARD"/* > /dev/null
du -sh "$CARD" | sed 's/^/card size: /'
source "$SRC/tools/wine-env.sh" "$BUILD"
source "$SRC/tools/bench-env.sh"
# The worker's catalogue and progress dialog are windows: a display is
# needed. The prefix is left as the walks leave it: its server, whose
# windows live on that display, ends with the run unless another run of ours
# still uses it (a next run starts afresh).
kem_prefix_enter
bench_display "$BENCH"
trap 'kem_prefix_leave; [ -n "${BENCH_XVFB:-}" ] && kill $BENCH_XVFB 2>/dev/null || true' EXIT

ours=() dates=() exiftool_ms=() cp_ms=()
for round in $(seq "$ROUNDS"); do
  rm -rf "$OUT"; mkdir -p "$OUT/ours" "$OUT/exiftool" "$OUT/cp"; sync
  lines=$("$KEM_WINE" "$PROGRAM" "$(winpath "$CARD")" "$(winpath "$OUT/ours")" | tr -d '\r')
  ours+=("$(echo "$lines" | sed -n 's/^transfer .*: \([0-9]*\) ms.*/\1/p')")
  dates+=("$(echo "$lines" | sed -n 's/^shooting dates .*: \([0-9]*\) us.*/\1/p')")
  t0=$(now)
  (cd "$OUT/exiftool" && exiftool -q -o . '-Directory<DateTimeOriginal' -d %Y/%m/%d "$CARD"/*.JPG)
  t1=$(now)
  e=$(ms "$t0" "$t1"); exiftool_ms+=("$e")
  t0=$(now)
  cp "$CARD"/*.JPG "$OUT/cp/"
  t1=$(now)
  c=$(ms "$t0" "$t1"); cp_ms+=("$c")
  printf 'round %d:\n%s\n  exiftool %.0f ms (%d files), cp %.0f ms (%d files)\n' "$round" "$(echo "$lines" | sed 's/^/  /')" \
    "$e" "$(find "$OUT/exiftool" -name '*.JPG' | wc -l)" "$c" "$(ls "$OUT/cp" | wc -l)"
done
# Both sorted trees hold the same files in the same day folders.
diff <(cd "$OUT/ours" && find . -name '*.JPG' | sort) <(cd "$OUT/exiftool" && find . -name '*.JPG' | sort) \
  && echo "the calendar equals exiftool's tree"
o=$(median "${ours[@]}") e=$(median "${exiftool_ms[@]}") c=$(median "${cp_ms[@]}")
printf 'medians of %d: ours %.0f ms, exiftool %.0f ms, cp %.0f ms; shooting dates of 300 files %.0f us\n' \
  "$ROUNDS" "$o" "$e" "$c" "$(median "${dates[@]}")"
printf 'ours: %.2fx the time of cp; exiftool takes %.1fx our time\n' "$(echo "$o / $c" | bc -l)" "$(echo "$e / $o" | bc -l)"
echo "load after: $(uptime)"
