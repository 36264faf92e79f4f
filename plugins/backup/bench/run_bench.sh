#!/usr/bin/env bash
# 2,000 camera JPEGs in 20 albums backed up into a folder by the backup
# engine (backup_bench.exe under Wine), then again with "Differences only"
# after 10 of them changed; beside them cp -a, and rsync -a twice (the
# whole tree, then the same 10 changes). Counting 10,000 files beside
# rsync -an. All from the page cache; ROUNDS rounds (default 5),
# interleaved, and the median of each is compared (the machine is shared).
# Our figures are the program's own, without Wine's start.
# usage: run_bench.sh [BUILD_DIR]   (after a build; the pictures are made once)
#        BACKUP_BENCH=path.exe run_bench.sh ...   times another build of it
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
BENCH=$BUILD/bench/backup
DATA=$BENCH/data
ALBUMS=$DATA/albums
MANY=$DATA/many
OUT=$BENCH/out
PROGRAM=${BACKUP_BENCH:-$BUILD/tests/backup/backup_bench.exe}
ROUNDS=${ROUNDS:-5}
command -v rsync >/dev/null || { echo "rsync is needed: apt-get install rsync" >&2; exit 1; }
[ -f "$PROGRAM" ] || { echo "build first: $PROGRAM is missing" >&2; exit 1; }
if [ ! -f "$MANY/F100/IMG_0100.JPG" ]; then
  echo "making the pictures in $DATA"
  python3 "$SRC/plugins/backup/bench/make_albums.py" "$DATA" 20 100
fi
echo "load before: $(uptime)"
cat "$ALBUMS"/*/* "$MANY"/F001/* > /dev/null
du -sh "$ALBUMS" | sed 's/^/albums: /'
source "$SRC/tools/wine-env.sh" "$BUILD"
source "$SRC/tools/bench-env.sh"
# The progress dialog is a window: a display is needed.
bench_display "$BENCH"
ours() { "$KEM_WINE" "$PROGRAM" "$@" | tr -d '\r'; }
figure() { sed -n "s/^$1.*: \([0-9]*\) ms.*/\1/p"; }
# A copy run's time with its counting, as a user waits for it.
whole() { sed -n "s/^$1.*with counting \([0-9]*\) ms.*/\1/p"; }
# Ten pictures changed: a byte of each, and a new time.
change10() {
  python3 - "$ALBUMS" "$1" <<'PY'
import os, sys, time
albums, round_ = sys.argv[1], int(sys.argv[2])
stamp = time.time() + 60 * round_
for a in range(1, 11):
    path = os.path.join(albums, f"Album{a:02d}", f"IMG_{(a - 1) * 100 + 50:04d}.JPG")
    with open(path, "r+b") as f:
        f.seek(-3, 2)
        f.write(bytes([round_ % 256]))
    os.utime(path, (stamp, stamp))
PY
}

full=() diff=() cp_ms=() rs1=() rs2=() count=() rsn=()
for round in $(seq "$ROUNDS"); do
  rm -rf "$OUT"; mkdir -p "$OUT/ours" "$OUT/cp" "$OUT/rsync"; sync
  o=$(ours backup "$(winpath "$ALBUMS")" "$(winpath "$OUT/ours")\\Bench" 1)
  echo "round $round:"; echo "$o" | sed 's/^/  /'
  full+=("$(echo "$o" | whole "backup of")")
  t0=$(now); cp -a "$ALBUMS" "$OUT/cp/"; t1=$(now)
  c=$(ms "$t0" "$t1"); cp_ms+=("$c")
  t0=$(now); rsync -a "$ALBUMS/" "$OUT/rsync/"; t1=$(now)
  r1=$(ms "$t0" "$t1"); rs1+=("$r1")
  change10 "$round"
  o=$(ours backup "$(winpath "$ALBUMS")" "$(winpath "$OUT/ours")\\Bench" 2 differences)
  echo "$o" | sed 's/^/  /'
  diff+=("$(echo "$o" | whole "differences only")")
  t0=$(now); rsync -a "$ALBUMS/" "$OUT/rsync/"; t1=$(now)
  r2=$(ms "$t0" "$t1"); rs2+=("$r2")
  o=$(ours count "$(winpath "$MANY")")
  echo "$o" | sed 's/^/  /'
  count+=("$(echo "$o" | figure "counting")")
  t0=$(now); rsync -an "$MANY/" "$OUT/rsync-many/" > /dev/null; t1=$(now)
  n=$(ms "$t0" "$t1"); rsn+=("$n")
  printf '  cp -a %.0f ms, rsync -a %.0f ms, rsync -a again %.0f ms, rsync -an of 10,000 files %.0f ms\n' \
    "$c" "$r1" "$r2" "$n"
  echo "  copies in Bench#2: $(find "$OUT/ours/Bench#2" -type f | wc -l)"
done
cmp -s "$OUT/ours/Bench#1/Album07/IMG_0650.JPG" "$ALBUMS/Album07/IMG_0650.JPG" || echo "copies in Bench#1 differ (changed afterwards)"
cmp -s "$OUT/ours/Bench#2/Album07/IMG_0650.JPG" "$ALBUMS/Album07/IMG_0650.JPG" && echo "the changed picture in Bench#2 equals its source"
full=$(median "${full[@]}") diff=$(median "${diff[@]}") cp_ms=$(median "${cp_ms[@]}")
rs1=$(median "${rs1[@]}") rs2=$(median "${rs2[@]}") count=$(median "${count[@]}") rsn=$(median "${rsn[@]}")
echo "medians of $ROUNDS: backup $full ms, cp -a $(printf %.0f "$cp_ms") ms, rsync -a $(printf %.0f "$rs1") ms;" \
  "differences only $diff ms, rsync -a again $(printf %.0f "$rs2") ms; counting $count ms, rsync -an $(printf %.0f "$rsn") ms"
printf 'backup: %.2fx the time of cp -a, %.2fx that of rsync -a\n' "$(echo "$full / $cp_ms" | bc -l)" "$(echo "$full / $rs1" | bc -l)"
printf 'differences only: %.2fx the time of rsync -a run again\n' "$(echo "$diff / $rs2" | bc -l)"
printf 'counting 10,000 files: %.2fx the time of rsync -an\n' "$(echo "$count / $rsn" | bc -l)"
echo "load after: $(uptime)"
