#!/usr/bin/env bash
# Starts the real program under Xvfb as a new user and drives the panorama
# with xdotool, in the manner of app/tests/drive.sh; screenshots go to
# build/tests/screens/pano-*.png. By hand, after a build, when no test runs:
#   plugins/panorama/tests/drive_panorama.sh [build folder]
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
SHOTS="$BUILD/tests/screens"
PROGRAM="$BUILD/drive-pano"
mkdir -p "$SHOTS"
fails=0
say() { printf 'drive: %s\n' "$*"; }
check() {
  local i limit=$(( ${3:-0} * 10 ))
  for i in $(seq 0 $limit); do
    if eval "$2"; then say "ok   $1"; return 0; fi
    [ $i -lt $limit ] && sleep 0.1
  done
  say "FAIL $1"; fails=$((fails + 1))
}
shot() { import -window root "$SHOTS/pano-$1.png"; }

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
kem_prefix_enter
cleanup() { kem_prefix_leave; kill $XVFB 2>/dev/null; }
trap cleanup EXIT

"$KEM_WINE" "Y:\\drive-pano\\kemsetup.exe" </dev/null >/dev/null 2>&1
"$KEM_WINE" reg delete 'HKCU\Software\NORVANE\Lumetra Duvuzo 4' /f </dev/null >/dev/null 2>&1
"$KEM_WINE" cmd /c exit </dev/null >/dev/null 2>&1
kem_window_manager_mode

window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() {
  local i
  for i in $(seq 1 $(( $2 * 20 ))); do
    [ -n "$(window "$1")" ] && return 0
    sleep 0.05
  done
  return 1
}
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
click_in() {
  local geo x y
  geo=$(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
  read -r x y <<<"$geo"
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.2 click 1
}

cd "$PROGRAM"
WINEDEBUG=-all "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/drive-pano-wine.log" &
PROGRAM_PID=$!
check "the launcher shows" 'wait_for "^Menu$" 60'
launcher=$(window "^Menu$")
sleep 1

# The auto panorama's slot of the launcher opens its frame.
click_in "$launcher" 499 424
check "the auto panorama frame opens" 'wait_for "^Auto Panorama$" 20'
frame=$(window "^Auto Panorama$")
sleep 1
shot auto
click_in "$frame" 24 34
check "closing it shows the launcher" 'mapped "$launcher"' 10
sleep 1

# The free stitch's slot opens its frame.
click_in "$launcher" 533 494
check "the free stitch frame opens" 'wait_for "^Free Stitch Panorama$" 20'
frame=$(window "^Free Stitch Panorama$")
sleep 1
shot free
click_in "$frame" 24 34
check "closing it shows the launcher" 'mapped "$launcher"' 10

click_in "$launcher" 751 548
check "the program has ended" '! kill -0 $PROGRAM_PID 2>/dev/null' 20
say "$fails failed"
exit $((fails > 0))
