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
WALK_NAME=print WALK_SAY=walk WALK_SHOT_PAUSE=0
source "$SRC/tools/walk-lib.sh" "${1:-}"
source "$SRC/plugins/print/tests/walk_media.sh"
PROGRAM="$BUILD/walk-print"
# The user's pictures folder of the prefix is build/home.
PICS="$BUILD/home"
FIX="$BUILD/tests/hardcopy/fixtures"

rm -rf "$PROGRAM" "$PICS/walk-photo" "$PICS/walk-index"
cp -r "$BUILD/bin" "$PROGRAM"
# The camera pictures of the Photo print, then 25 for the index.
mkdir -p "$PICS/walk-photo" "$PICS/walk-index"
cp "$FIX/card.jpg" "$PICS/walk-photo/a_landscape.jpg"
cp "$FIX/tall_6.jpg" "$PICS/walk-photo/b_portrait_exif6.jpg"
cp "$FIX/tall_px.jpg" "$PICS/walk-photo/c_portrait_pixels.jpg"
for i in $(seq -w 1 25); do
  src=$(ls "$FIX"/{card,tall_6,tall_px,camera,plain}.jpg | sed -n "$(( (10#$i - 1) % 5 + 1 ))p")
  cp "$src" "$PICS/walk-index/i$i.jpg"
done

# The spooler with its PDF queue as the default printer, joined as the
# test runs join it, so no other run stops it under us.
source "$SRC/tools/print-queue.sh"
kem_print_queue_join
PDF_DIR=$(getent passwd "$(id -u)" | cut -d: -f6)/PDF

walk_display
trap 'kem_prefix_leave; kill $WALK_XVFB 2>/dev/null; kem_print_queue_leave' EXIT
walk_install walk-print
KEY='HKCU\Software\NORVANE\Lumetra Duvuzo 4'
pdfs() { ls "$PDF_DIR"/*.pdf 2>/dev/null | wc -l; }
# The text of a PDF of this walk (other runs print too) that holds the
# given words.
STARTED="$BUILD/tests/walk-print-started"
touch "$STARTED"
newest_with() {
  local f
  for f in $(find "$PDF_DIR" -name '*.pdf' -newer "$STARTED"); do
    pdftotext -raw "$f" - 2>/dev/null | grep -q "$1" && { pdftotext -raw "$f" - 2>/dev/null; return 0; }
  done
  return 1
}

cd "$PROGRAM"
WINEDEBUG=-all "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/walk-print-wine.log" &
PROGRAM_PID=$!
check "the launcher shows" 'wait_for "^Menu$" 60'
launcher=$(window "^Menu$")
sleep 1
shot 01-launcher

print_and_wait() {
  local before; before=$(pdfs)
  # "Print" at the bottom of the settings pane.
  xdotool mousemove 1208 1001 sleep 0.2 click 1
  check "$1 lands on the PDF queue" '[ "$(pdfs)" -gt "$before" ]' 120
}

# Photo Print: the launcher's Photo slot.
click_in "$launcher" 98 353
check "Photo Print opens" 'wait_for "^Photo Print$" 30'
frame=$(window "^Photo Print$")
sleep 2
shot 02-photo-open
open_folder walk-photo
# 2 x 2, the fourth layout of the catalogue.
xdotool mousemove 1157 441 sleep 0.2 click 1
sleep 1
add_all
sleep 5
shot 03-photo-added
# "Size" on, aspect off, 50 x 50 mm; "Print Date" on.
xdotool mousemove 1083 791 sleep 0.2 click 1 sleep 0.5
xdotool mousemove 1097 855 sleep 0.2 click 1 sleep 0.5
for field in 1118 1224; do
  xdotool mousemove $field 821 sleep 0.2 click --repeat 2 --delay 60 1 sleep 0.2 key End
  for i in $(seq 8); do xdotool key BackSpace; done
  xdotool type --delay 60 50
  sleep 0.8
done
xdotool mousemove 1083 906 sleep 0.2 click 1
sleep 2
shot 04-photo-settings
print_and_wait "the Photo print"
sleep 2
shot 05-photo-printed
xdotool key alt+F4
sleep 2
check "closing Photo Print shows the launcher" 'mapped "$launcher"' 10
# The layout chosen (standard paper, the 2 x 2 at index 3) is kept.
kept=$("$KEM_WINE" reg query "$KEY\\Print" </dev/null 2>/dev/null | tr -d '\r')
say "kept: $(echo "$kept" | grep Photo_Layout | tr -s ' ' | tr '\n' ';')"
check "the Photo layout is kept in the registry" \
  'echo "$kept" | grep -q "Photo_LayoutType.*0x0" && echo "$kept" | grep -q "Photo_LayoutIndex.*0x3"'

# Index Print: 4 x 6 (its defaults) of 25 pictures, file names under them,
# "<Page Number / Total Page>" in the middle of the footer.
# The settings pane's controls, from its corner.
PANE_X=1070; PANE_Y=88
pane_click() { xdotool mousemove $((PANE_X + $1)) $((PANE_Y + $2)) sleep 0.2 click 1; sleep 0.5; }
click_in "$launcher" 170 330
check "Index Print opens" 'wait_for "^Index Print$" 30'
sleep 2
open_folder walk-index
add_all
sleep 8
pane_click 27 249            # "File Name"
pane_click 27 344            # "Footer"
pane_click 138 343           # the footer's settings
check "the footer dialog opens" 'wait_for "^Footer$" 10'
sleep 1
shot 06-index-footer-dialog
dialog=$(window "^Footer$")
# The middle field: the page number of the total, chosen from its list
# (typing it under Xvfb can lose a key): Alt+Down opens the list, a popup
# window of its own, whose third row of 18 pixels is chosen.
click_in "$dialog" 190 254
sleep 0.5
popups_before=$(xdotool search --onlyvisible '.' 2>/dev/null | sort)
xdotool key alt+Down
popup=
for i in $(seq 40); do
  popup=$(comm -13 <(echo "$popups_before") <(xdotool search --onlyvisible '.' 2>/dev/null | sort) | head -1)
  [ -n "$popup" ] && break
  sleep 0.1
done
check "the footer field's list opens" '[ -n "$popup" ]'
[ -n "$popup" ] && click_in "$popup" 60 47
sleep 0.5
shot 07-index-footer-chosen
# OK.
click_in "$dialog" 296 293
sleep 2
shot 08-index
print_and_wait "the Index print"
sleep 2
check "its pages are numbered in the footer" 'newest_with i25.jpg | grep -q "2 / 2"' 20
sleep 2
xdotool key alt+F4
sleep 2
check "closing Index Print shows the launcher" 'mapped "$launcher"' 10

# Contact Sheet: one column (its default) of the camera pictures with
# every detail.
click_in "$launcher" 352 498
check "Contact Sheet Print opens" 'wait_for "^Contact Sheet Print$" 30'
sleep 2
open_folder walk-photo
add_all
sleep 4
for i in $(seq 0 9); do pane_click 27 $((180 + 8 + 19 * i)); done
sleep 1
shot 09-contact
print_and_wait "the Contact Sheet print"
sleep 2
xdotool key alt+F4
sleep 2
check "closing Contact Sheet Print shows the launcher" 'mapped "$launcher"' 10
shot 10-launcher-again

if [ -n "${WALK_HOLD:-}" ]; then
  echo "$DISPLAY" > "$BUILD/tests/walk-print-display"
  sleep "$WALK_HOLD"
  exit 0
fi

# "Close" ends the program.
click_in "$launcher" 751 548
check "the program has ended" '! kill -0 $PROGRAM_PID 2>/dev/null' 20
say "$fails failed"
exit $((fails > 0))
