#!/usr/bin/env bash
# Runs the catalogue benchmark on folders of pictures made by
# make_pictures.sh, each time next to a native one-process loop decoding
# the same files' thumbnails (native_thumbs.c), exiv2 reading their tags
# and thumbnails, and a Windows process under the same Wine that only reads
# each file's head (head_reads.c): the part of the catalogue's time that
# the platform layer's file requests take whatever the catalogue does.
# Usage: run_bench.sh BUILD_DIR FOLDER... (folders below BUILD_DIR, which
# Wine sees as drive Y:). KEMCAT_ROUNDS=5 runs each folder five times and
# prints the median and spread of each figure.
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
# The native yardstick: one Linux process decoding every file's embedded
# thumbnail (else the picture at 1/8), built with the host's libjpeg.
NATIVE="$BENCH_DIR/native_thumbs"
gcc -O2 -o "$NATIVE" "$(dirname "$0")/native_thumbs.c" -ljpeg || NATIVE=
# The platform's floor: the heads read under Wine, nothing decoded.
HEADS="$BENCH_DIR/head_reads.exe"
x86_64-w64-mingw32-gcc -O2 -o "$HEADS" "$(dirname "$0")/head_reads.c" || HEADS=
# CPU milliseconds the prefix's server has used so far (it is started here
# when none runs, so that it is the same server before and after).
"$KEM_WINESERVER" -p 2>/dev/null || true
# The server of this prefix works in a folder named by the prefix's device
# and inode; other prefixes' servers are left out.
SERVER_DIR=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
server_cpu_ms() {
  local pid
  for pid in $(pgrep -f wineserver); do
    case $(readlink "/proc/$pid/cwd" 2>/dev/null) in
      */"$SERVER_DIR")
        awk -v t="$(getconf CLK_TCK)" '{printf "%.0f", ($14 + $15) * 1000 / t}' "/proc/$pid/stat"
        return ;;
    esac
  done
  echo 0
}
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
    # CPU time of the benchmark process and of the prefix's server, which
    # does the work of every server call (less bent by the machine's load
    # than the wall-clock times).
    ws_before=$(server_cpu_ms)
    line=$( cd "$BENCH_DIR" && /usr/bin/time -f 'cpu_ms %e %U %S' -o "$BENCH_DIR/cpu.txt" \
              "$KEM_WINE" kemcat_bench.exe "$win" 1000 720 </dev/null 2>/dev/null | tr -d '\r' )
    ws_after=$(server_cpu_ms)
    echo "$line"
    awk -v a="$ws_before" -v b="$ws_after" '{printf "catalogue process cpu %.0f ms (user %.0f, kernel %.0f), server cpu %.0f ms\n",
      ($3+$4)*1000, $3*1000, $4*1000, b-a}' "$BENCH_DIR/cpu.txt"
    native=
    [ -n "$NATIVE" ] && native=$("$NATIVE" "$abs") && echo "$native"
    heads=
    if [ -n "$HEADS" ]; then
      hs_before=$(server_cpu_ms)
      heads=$( cd "$BENCH_DIR" && "$KEM_WINE" head_reads.exe "$win" </dev/null 2>/dev/null | tr -d '\r' )
      hs_after=$(server_cpu_ms)
      echo "$heads, server cpu $((hs_after - hs_before)) ms"
    fi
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
    nat=$(echo "$native" | awk '{for (i = 1; i < NF; i++) if ($i == "ms") print $(i+1)}')
    hd=$(echo "$heads" | awk '{for (i = 1; i < NF; i++) if ($i == "ms") print $(i+1)}')
    cpu=$(awk -v a="$ws_before" -v b="$ws_after" '{printf "%.0f %.0f", ($3+$4)*1000, b-a}' "$BENCH_DIR/cpu.txt")
    echo "${first:-0} ${all:-0} $(awk -v a="$t0" -v c="$t2" 'BEGIN {printf "%.0f", (c-a)*1000}') \
$(awk -v b="$t1" -v c="$t2" 'BEGIN {printf "%.0f", (c-b)*1000}') ${nat:-0} ${cpu:-0 0} ${hd:-0}" >> "$BENCH_DIR/rounds.txt"
  done
  if [ "${KEMCAT_ROUNDS:-1}" -gt 1 ]; then
    for col in 1:"first screen" 2:"all thumbnails" 5:"native loop" 8:"heads read under Wine" \
               3:"exiv2 tags+thumbnails" 4:"exiv2 thumbnails (-et)" 6:"catalogue process cpu" 7:"server cpu"; do
      sort -n -k"${col%%:*}" "$BENCH_DIR/rounds.txt" | awk -v k="${col%%:*}" -v what="${col#*:}" \
        '{v[NR] = $k} END {printf "%-24s median %6.0f ms (%.0f-%.0f) over %d rounds\n", what, v[int((NR+1)/2)], v[1], v[NR], NR}'
    done
  fi
done
