#!/usr/bin/env bash
# Walks the template modes as a new user under Xvfb with xdotool: Postcard
# (template, picture, text, stamp, Print), Album (two pages, a frame for all
# pictures, a background, Print), Calendar (a year, a date in blue, Print)
# and Wallpaper (template, pictures, text, background, Apply). Checks the
# PDFs with pdftotext, the calendar values and the wallpaper with
# `wine reg query` and ImageMagick. Screenshots: build/tests/screens/tmpl-*.png.
# By hand, after a build, when no test runs:
#   plugins/print/tests/walk_templmodes.sh [build folder]
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
WALK_NAME=tmpl
SHOTS="$BUILD/tests/screens"
source "$SRC/tools/walk-lib.sh"
PROGRAM="$BUILD/walk-tmpl"
PICS="$BUILD/home"
FIX="$BUILD/tests/hardcopy/fixtures"
mkdir -p "$SHOTS"
rm -rf "$PROGRAM" "$PICS/walk-tmpl"
cp -r "$BUILD/bin" "$PROGRAM"
mkdir -p "$PICS/walk-tmpl"
cp "$FIX/card.jpg" "$PICS/walk-tmpl/a_card.jpg"
cp "$FIX/camera.jpg" "$PICS/walk-tmpl/b_camera.jpg"
cp "$FIX/plain.jpg" "$PICS/walk-tmpl/c_plain.jpg"

# The spooler with its PDF queue as the default printer (as the tests join it).
QUEUE=/tmp/kem-print-queue
mkdir -p "$QUEUE"
(
  flock -w 60 9
  if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
    setsid cupsd -f </dev/null >/dev/null 2>&1 9>&- &
    echo $! > "$QUEUE/cupsd.pid"
    for i in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
  fi
  touch "$QUEUE/run.$$"
) 9>"$QUEUE/.lock"
lpstat -p PDF >/dev/null 2>&1 || lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=A4
lpadmin -d PDF
leave_queue() {
  (
    flock -w 60 9
    rm -f "$QUEUE/run.$$"
    alive=
    for f in "$QUEUE"/run.*; do
      [ -e "$f" ] && kill -0 "${f##*.}" 2>/dev/null && alive=1
    done
    [ -z "$alive" ] && [ -f "$QUEUE/cupsd.pid" ] && kill "$(cat "$QUEUE/cupsd.pid")" 2>/dev/null && rm -f "$QUEUE/cupsd.pid"
  ) 9>"$QUEUE/.lock"
}
PDF_DIR=$(getent passwd "$(id -u)" | cut -d: -f6)/PDF

walk_display
trap 'kem_prefix_leave; kill $WALK_XVFB 2>/dev/null; leave_queue' EXIT
walk_install walk-tmpl
KEY='HKCU\Software\NORVANE\Lumetra Duvuzo 4'

wait_for() { check "$1" "[ -n \"\$(window '$2')\" ]" "$3"; }
pdfs() { ls "$PDF_DIR"/*.pdf 2>/dev/null | wc -l; }
STARTED="$BUILD/tests/walk-tmpl-started"
touch "$STARTED"
# The text of the newest PDF of this walk.
newest_pdf() { find "$PDF_DIR" -name '*.pdf' -newer "$STARTED" -printf '%T@ %p\n' 2>/dev/null | sort -n | tail -1 | cut -d' ' -f2-; }
print_and_wait() {
  local before; before=$(pdfs)
  click 1205 1001 2
  check "$1 lands on the PDF queue" '[ "$(pdfs)" -gt "$before" ]' 120
}
# The folder field of the thumbnail pane's Media tab, typed over; then every
# picture selected and added.
open_folder() {
  local r g b
  for try in 1 2 3; do
    read -r r g b <<<"$(import -window root -crop 1x1+150+113 -depth 8 txt:- 2>/dev/null |
      sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | tail -1)"
    [ -n "$r" ] && [ $((r + g + b)) -gt 450 ] && break
    xdotool mousemove 214 113 sleep 0.3 click 1 sleep 1
  done
  xdotool mousemove 88 136 sleep 0.2 click 1 sleep 0.2 key End
  for i in $(seq 90); do xdotool key BackSpace; done
  xdotool key Delete type --delay 20 "C:\\users\\root\\Pictures\\$1"
  xdotool key Return
  sleep 3
}
add_all() {
  xdotool mousemove 60 200 sleep 0.2 click 1 sleep 0.3 key ctrl+a sleep 0.5
  xdotool mousemove 167 1001 sleep 0.2 click 1
  sleep 4
}
# OK of the material dialogs (centred on the screen).
material_ok() { click 734 708 2; }
close_frame() {
  xdotool key alt+F4; sleep 2
  # "The changes you have made will be discarded": OK.
  [ -n "$(window '^Lumetra Duvuzo$')" ] && xdotool key Return
  sleep 3
  check "closing $1 shows the launcher" 'mapped "$launcher"' 10
}

cd "$PROGRAM"
WINEDEBUG=-all "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/walk-tmpl-wine.log" &
PROGRAM_PID=$!
wait_for "the launcher shows" "^Menu$" 60
launcher=$(window "^Menu$")
sleep 1
shot 01-launcher

# ---- Postcard ------------------------------------------------------------------
click 569 588 4
wait_for "Postcard Print opens" "^Postcard Print$" 30
# The opening tip: OK.
sleep 2; shot 02-card-tip; click 639 561 2
shot 03-card
open_folder walk-tmpl
add_all
shot 04-card-picture
click 1198 951 3                      # Stamp
check "the stamp dialog opens" '[ -n "$(window "^Stamp$")" ]' 10
shot 05-card-stamp-dialog
material_ok
click 1198 919 3                      # Text
check "the text dialog opens" '[ -n "$(window "^Text$")" ]' 10
xdotool type --delay 40 "Greetings from the sea"
sleep 0.5
shot 06-card-text-dialog
xdotool key Tab sleep 0.3 key Return
sleep 2
shot 07-card-composed
print_and_wait "the postcard"
sleep 3
check "the postcard's text is printed" 'pdftotext "$(newest_pdf)" - 2>/dev/null | grep -q "Greetings from the sea"' 30
close_frame "Postcard Print"

# ---- Album ---------------------------------------------------------------------
click 608 655 4
wait_for "Album Print opens" "^Album Print$" 30
sleep 2; shot 08-album-tip; click 639 561 2
open_folder walk-tmpl
add_all
# A second page.
click 985 1001 2
shot 09-album-pages
# A picture of the first page selected, then a frame for all pictures.
click 500 400 1
click 1198 887 3                      # Frame
check "the frame dialog opens" '[ -n "$(window "^Frame$")" ]' 10
shot 10-album-frame-dialog
click 690 1077 1                      # placeholder, adjusted below
