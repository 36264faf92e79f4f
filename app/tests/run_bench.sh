#!/usr/bin/env bash
# Times the start of the program to its painted launcher next to a bare
# Win32 window, in the same run, under an Xvfb of its own.
#   app/tests/run_bench.sh [build folder] [runs]
# It stops the prefix's wineserver when done: run it when no test runs.
# KEM_BENCH_PROGRAM: program folders as the prefix sees them, separated by
# spaces (for example 'Y:\bin Y:\bin-before'), timed in turns in one run.
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
RUNS=${2:-5}
source "$SRC/tools/wine-env.sh" "$BUILD"
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
trap '"$KEM_WINESERVER" -k >/dev/null 2>&1; kill $XVFB 2>/dev/null' EXIT
# The installer's values for the program folder; no start command.
"$KEM_WINE" "Y:\\bin\\kemsetup.exe" </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add 'HKCU\Software\NORVANE\Lumetra Duvuzo 4' /v Startup /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
cd "$BUILD/tests"
KEM_BENCH_VERBOSE=${KEM_BENCH_VERBOSE:-} "$KEM_WINE" ./launcher_bench.exe "$RUNS" ${KEM_BENCH_PROGRAM:-} </dev/null 2>/dev/null | tr -d '\r'
