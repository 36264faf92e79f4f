#!/usr/bin/env bash
# A card of 300 camera JPEGs (about 1.5 MB each, their own shooting dates)
# sorted into year/month/day folders by the transfer worker
# (transfer_bench.exe under Wine), by exiftool (-o . '-Directory<
# DateTimeOriginal' -d %Y/%m/%d) and copied flat by cp, from the page
# cache; three rounds of each, interleaved, best time of each compared.
# usage: run_transfer_bench.sh [BUILD_DIR]   (after a build)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/transfer
CARD=$BENCH/card/DCIM/100BENCH
OUT=$BENCH/out
if [ ! -f "$CARD/IMG_0300.JPG" ]; then
  echo "making the card in $BENCH/card"
  python3 "$SRC/plugins/transfer/bench/make_camera.py" "$BENCH/card" 300
fi
echo "load before: $(uptime)"
cat "$CARD"/* > /dev/null
du -sh "$CARD" | sed 's/^/card size: /'
source "$SRC/tools/wine-env.sh" "$BUILD"
now() { date +%s.%N; }
ms() { echo "($2 - $1) * 1000" | bc; }
best() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
# The worker's catalogue and progress dialog are windows: a display is
# needed (a private Xvfb when none is set). The prefix is left as the walks
# leave it: its server, whose windows live on that display, ends with the
# run unless another run of ours still uses it (a next run starts afresh).
kem_prefix_enter
if [ -z "${DISPLAY:-}" ]; then
  exec 3>&1
  rm -f "$BENCH/display"     # (a last run's number would be read before the new one is written)
  Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$BENCH/display" >/dev/null 2>&1 &
  XVFB=$!
  trap 'kem_prefix_leave; kill $XVFB 2>/dev/null || true' EXIT
  for i in $(seq 50); do [ -s "$BENCH/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$BENCH/display")
else
  trap 'kem_prefix_leave' EXIT
fi
"$KEM_WINESERVER" -p 2>/dev/null </dev/null >/dev/null || true
"$KEM_WINE" cmd /c exit >/dev/null 2>&1 || true
winpath() { echo "Y:${1#$BUILD}" | tr / '\\'; }

ours_ms= exiftool_ms= cp_ms=
for round in 1 2 3; do
  rm -rf "$OUT"; mkdir -p "$OUT/ours" "$OUT/exiftool" "$OUT/cp"; sync
  line=$("$KEM_WINE" "$BUILD/tests/transfer_bench.exe" "$(winpath "$CARD")" "$(winpath "$OUT/ours")" | tr -d '\r')
  o=$(echo "$line" | sed -n 's/.*: \([0-9]*\) ms.*/\1/p')
  ours_ms=$(best "$ours_ms" "$o")
  t0=$(now)
  (cd "$OUT/exiftool" && exiftool -q -o . '-Directory<DateTimeOriginal' -d %Y/%m/%d "$CARD"/*.JPG)
  t1=$(now)
  e=$(ms "$t0" "$t1"); exiftool_ms=$(best "$exiftool_ms" "$e")
  t0=$(now)
  cp "$CARD"/*.JPG "$OUT/cp/"
  t1=$(now)
  c=$(ms "$t0" "$t1"); cp_ms=$(best "$cp_ms" "$c")
  printf 'round %d: %s\n  exiftool %.0f ms (%d files), cp %.0f ms (%d files)\n' "$round" "$line" \
    "$e" "$(find "$OUT/exiftool" -name '*.JPG' | wc -l)" "$c" "$(ls "$OUT/cp" | wc -l)"
done
# Both sorted trees hold the same files in the same day folders.
diff <(cd "$OUT/ours" && find . -name '*.JPG' | sort) <(cd "$OUT/exiftool" && find . -name '*.JPG' | sort) \
  && echo "the calendar equals exiftool's tree"
echo "best of three: ours $ours_ms ms, exiftool $(printf %.0f "$exiftool_ms") ms, cp $(printf %.0f "$cp_ms") ms"
printf 'ours: %.2fx the time of cp; exiftool takes %.1fx our time\n' \
  "$(echo "$ours_ms / $cp_ms" | bc -l)" "$(echo "$exiftool_ms / $ours_ms" | bc -l)"
echo "load after: $(uptime)"
