#!/usr/bin/env bash
# Walks the three print modes as a new user under Xvfb with xdotool: the
# launcher, Photo Print of camera pictures (a landscape, an Exif-6 portrait,
# portrait pixels) at 2 x 2 with "Size" 50 x 50 mm and the print date,
# Index Print 4 x 6 of 25 pictures with "<Page Number / Total Page>" in the
# footer, and a Contact Sheet in list form; each prints to the PDF queue.
# Screenshots go to build/tests/screens/print-*.png, the PDFs to ~/PDF.
# By hand, after a build and the tests' fixtures, when no test runs:
#   plugins/print/tests/walk_modes.sh [build folder]
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
SHOTS="$BUILD/tests/screens"
PROGRAM="$BUILD/walk-print"
PICS="$BUILD/walk-print-pictures"
FIX="$BUILD/tests/hardcopy/fixtures"
mkdir -p "$SHOTS"
fails=0
say() { printf 'walk: %s\n' "$*"; }
check() {
  local i limit=$(( ${3:-0} * 10 ))
  for i in $(seq 0 $limit); do
    if eval "$2"; then say "ok   $1"; return 0; fi
    [ $i -lt $limit ] && sleep 0.1
  done
  say "FAIL $1"; fails=$((fails + 1))
}
shot() { import -window root "$SHOTS/print-$1.png"; }

rm -rf "$PROGRAM" "$PICS"
cp -r "$BUILD/bin" "$PROGRAM"
# The camera pictures of the Photo print, then 25 for the index.
mkdir -p "$PICS/photo" "$PICS/index"
cp "$FIX/card.jpg" "$PICS/photo/a_landscape.jpg"
cp "$FIX/tall_6.jpg" "$PICS/photo/b_portrait_exif6.jpg"
cp "$FIX/tall_px.jpg" "$PICS/photo/c_portrait_pixels.jpg"
for i in $(seq -w 1 25); do
  src=$(ls "$FIX"/{card,tall_6,tall_px,camera,plain}.jpg | sed -n "$(( (10#$i - 1) % 5 + 1 ))p")
  cp "$src" "$PICS/index/i$i.jpg"
done

# The spooler with its PDF queue as the default printer.
CUPSD=
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  cupsd -f </dev/null >/dev/null 2>&1 & CUPSD=$!
  for i in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
fi
lpstat -p PDF >/dev/null 2>&1 || lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=A4
lpadmin -d PDF

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
kem_prefix_enter
cleanup() { kem_prefix_leave; kill $XVFB 2>/dev/null; [ -n "$CUPSD" ] && kill "$CUPSD"; }
trap cleanup EXIT

"$KEM_WINE" "Y:\\walk-print\\kemsetup.exe" </dev/null >/dev/null 2>&1
KEY='HKCU\Software\NORVANE\Lumetra Duvuzo 4'
"$KEM_WINE" reg delete "$KEY" /f </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add "$KEY\\Album" /v CurrentFolder /t REG_SZ /d 'Y:\walk-print-pictures\photo' /f </dev/null >/dev/null 2>&1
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
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'; }
click_in() {
  local x y
  read -r x y <<<"$(origin "$1")"
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.2 click 1
}
pdfs() { ls "$HOME/PDF"/*.pdf 2>/dev/null | wc -l; }
