# Sourced by the benchmarks of one photo on A4 with the build folder as
# $1: Wine's environment, the benchmark helpers, the print queue joined,
# the prefix entered and a display, all left again when the script ends;
# DIR is the program's folder and PIC its 12-megapixel camera JPEG
# (orientation 6), made once.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
ROUNDS=${2:-5}
BENCH_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$BENCH_HERE/../../../tools/wine-env.sh" "$BUILD"
source "$BENCH_HERE/../../../tools/bench-env.sh"
source "$BENCH_HERE/../../../tools/print-queue.sh"
DIR="$BUILD/tests/hardcopy"
PIC="$DIR/bench_12mp.jpg"
if [ ! -f "$PIC" ]; then
  convert -size 4000x3000 plasma:fractal -blur 0x2 -quality 92 "$PIC"
  exiftool -q -overwrite_original -Orientation#=6 "$PIC"
fi
kem_print_queue_join
kem_prefix_enter
bench_display "$BUILD/tests/bench-display"
finish() { kem_prefix_leave; kem_print_queue_leave; [ -n "${BENCH_XVFB:-}" ] && kill "$BENCH_XVFB" 2>/dev/null; }
trap finish EXIT
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
load() { cut -d' ' -f1 /proc/loadavg; }
