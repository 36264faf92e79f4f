# What the benchmark scripts share; sourced after tools/wine-env.sh with
# BUILD set: timing in milliseconds, the best or the median of rounds,
# Windows paths of the build folder (drive Y:), and a display for programs
# that open windows.
now() { date +%s.%N; }
ms() { echo "($2 - $1) * 1000" | bc; }
best() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
# The median of the figures given.
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
winpath() { echo "Y:${1#$BUILD}" | tr / '\\'; }

# A private Xvfb when no display is set (stopped when the script ends), and
# the prefix's server warmed up. $1: a folder for the display's number.
bench_display() {
  if [ -z "${DISPLAY:-}" ]; then
    mkdir -p "$1"; rm -f "$1/display"
    Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$1/display" >/dev/null 2>&1 &
    BENCH_XVFB=$!
    trap 'kill $BENCH_XVFB 2>/dev/null || true' EXIT
    local i
    for i in $(seq 50); do [ -s "$1/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$1/display")
  fi
  "$KEM_WINESERVER" -p 2>/dev/null || true
  "$KEM_WINE" cmd /c exit >/dev/null 2>&1 || true
}
