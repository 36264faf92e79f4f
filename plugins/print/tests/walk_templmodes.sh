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
WALK_NAME=tmpl
source "$SRC/tools/walk-lib.sh" "${1:-}"
source "$SRC/plugins/print/tests/walk_media.sh"
PROGRAM="$BUILD/walk-tmpl"
PICS="$BUILD/home"
FIX="$BUILD/tests/hardcopy/fixtures"
rm -rf "$PROGRAM" "$PICS/walk-tmpl"
cp -r "$BUILD/bin" "$PROGRAM"
mkdir -p "$PICS/walk-tmpl"
cp "$FIX/card.jpg" "$PICS/walk-tmpl/a_card.jpg"
cp "$FIX/camera.jpg" "$PICS/walk-tmpl/b_camera.jpg"
cp "$FIX/plain.jpg" "$PICS/walk-tmpl/c_plain.jpg"

# The spooler with its PDF queue as the default printer.
source "$SRC/tools/print-queue.sh"
kem_print_queue_join
PDF_DIR=$(getent passwd "$(id -u)" | cut -d: -f6)/PDF
walk_display
trap 'kem_prefix_leave; kill $WALK_XVFB 2>/dev/null; kem_print_queue_leave' EXIT
walk_install walk-tmpl
KEY='HKCU\Software\NORVANE\Lumetra Duvuzo 4'

wait_shown() { check "$1" "[ -n \"\$(window '$2')\" ]" "$3"; }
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
# The first picture only (the postcard and the wallpaper have one area).
add_first() {
  xdotool mousemove 60 200 sleep 0.2 click 1 sleep 0.5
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
wait_shown "the launcher shows" "^Menu$" 60
launcher=$(window "^Menu$")
sleep 1
shot 01-launcher

# ---- Postcard ------------------------------------------------------------------
click 569 588 4
wait_shown "Postcard Print opens" "^Postcard Print$" 30
# The opening tip: OK.
sleep 2; shot 02-card-tip; click 639 561 2
shot 03-card
open_folder walk-tmpl
add_first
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
click 609 655 4
wait_shown "Album Print opens" "^Album Print$" 30
sleep 2; shot 08-album-tip; click 639 561 2
open_folder walk-tmpl
add_all 4
# The first picture selected, then a frame for all pictures.
click 478 418 1
click 1198 887 3                      # Frame
check "the frame dialog opens" '[ -n "$(window "^Frame$")" ]' 10
click 669 682 1                       # "Add frame to all images"
shot 09-album-frame-dialog
material_ok
click 1198 951 3                      # Background
check "the background dialog opens" '[ -n "$(window "^Background$")" ]' 10
shot 10-album-background-dialog
material_ok
shot 11-album-page1
# A second page with the pictures again, from its first area.
click 993 1001 2                      # Add Page
click 478 418 1
add_all 4
shot 12-album-page2
print_and_wait "the album"
sleep 3
pages=$(pdfinfo "$(newest_pdf)" 2>/dev/null | awk '/^Pages:/{print $2}')
check "the album has two pages" '[ "$pages" = 2 ]'
close_frame "Album Print"

# ---- Calendar ------------------------------------------------------------------
click 492 560 4
wait_shown "Calendar Print opens" "^Calendar Print$" 30
sleep 2; shot 13-cal-tip; click 639 561 2
click 1170 193 1                      # the template kinds
click 1112 292 3                      # "One year"
open_folder walk-tmpl
add_first
shot 14-cal-year
click 1205 948 3                      # "Calendar Settings"
check "the calendar settings open" '[ -n "$(window "^Calendar Settings$")" ]' 10
# The Thursday of the month's second week, in blue.
click 769 487 1
click 769 613 1
click 722 857 1
shot 15-cal-settings
click 746 679 3                       # Apply
shot 16-cal-blue-date
print_and_wait "the calendar"
sleep 3
# The month names in the order of the twelve months from this one.
expected=$(python3 -c 'import calendar, datetime
t = datetime.date.today()
print(" ".join(calendar.month_name[(t.month - 1 + i) % 12 + 1] for i in range(12)))')
printed=$(pdftotext -raw "$(newest_pdf)" - 2>/dev/null | tr -s ' \n' '\n' |
  grep -xE 'January|February|March|April|May|June|July|August|September|October|November|December' | tr '\n' ' ')
say "months printed: $printed"
check "the calendar prints twelve months in order" '[ "${printed% }" = "$expected" ]'
close_frame "Calendar Print"
kept=$("$KEM_WINE" reg query "$KEY\\Print" </dev/null 2>/dev/null | tr -d '\r')
say "$(echo "$kept" | grep Cal_SelDate | tr -s ' ' | tr '\n' ';')"
check "the blue date is kept in the registry" \
  'echo "$kept" | grep -q "Cal_SelDateCount.*0x1" && echo "$kept" | grep -q "Cal_SelDateColor_0000.*0xfa0101"'

# ---- Wallpaper -----------------------------------------------------------------
click 893 503 4
wait_shown "Wallpaper opens" "^Wallpaper$" 30
sleep 2
shot 17-wall
open_folder walk-tmpl
add_first
click 1198 919 3                      # Text
check "the text dialog opens" '[ -n "$(window "^Text$")" ]' 10
xdotool type --delay 40 "Hello wall"
xdotool key Tab sleep 0.3 key Return
sleep 2
click 1198 951 3                      # Background
check "the background dialog opens" '[ -n "$(window "^Background$")" ]' 10
shot 18-wall-background-dialog
material_ok
shot 19-wall-composed
WALLPAPER="$PICS/Lumetra Duvuzo/Wallpaper/Lumetra Duvuzo Wallpaper.bmp"
rm -f "$WALLPAPER"
click 1175 1000 3                     # Apply
check "the wallpaper file is written" '[ -f "$WALLPAPER" ]' 30
sleep 2
set_to=$("$KEM_WINE" reg query 'HKCU\Control Panel\Desktop' /v Wallpaper </dev/null 2>/dev/null | tr -d '\r' | grep Wallpaper)
say "$set_to"
check "the registry names the wallpaper file" 'echo "$set_to" | grep -q "Wallpaper.Lumetra Duvuzo Wallpaper.bmp"'
kind=$(identify -format '%m %w %h' "$WALLPAPER" 2>/dev/null)
say "identify: $kind"
check "the file is a BMP of the screen's size" '[ "$kind" = "BMP3 1280 1024" ] || [ "$kind" = "BMP 1280 1024" ]'
shot 20-wall-applied
# A second Apply overwrites it; closing then asks nothing.
first=$(stat -c %Y.%s "$WALLPAPER")
sleep 1.2
click 1175 1000 3
check "a second Apply writes the file again" '[ "$(stat -c %Y.%s "$WALLPAPER")" != "$first" ]' 30
sleep 1
xdotool key alt+F4
sleep 3
check "closing after Apply asks nothing" 'mapped "$launcher" && [ -z "$(window "^Wallpaper$")" ]' 10
shot 21-launcher-again

# "Close" ends the program.
click 990 774 1
check "the program has ended" '! kill -0 $PROGRAM_PID 2>/dev/null' 20
say "$fails failed"
exit $((fails > 0))
