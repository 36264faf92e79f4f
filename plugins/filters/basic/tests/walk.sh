#!/usr/bin/env bash
# Walks the general filters in the picture editor of the real program under
# Xvfb, with X input from xdotool; screenshots in
# build/tests/screens/flt-walk-*.png. Not a CTest test (it stops the
# prefix's wineserver when done: run it when no test runs).
#   plugins/filters/basic/tests/walk.sh [build folder]
# A camera photo goes into the first album and opens in the editor; each
# filter opens from its menu; sliders are dragged (the preview and the
# frame on the view follow); Apply and Undo; a crop frame is drawn and a
# handle dragged with the aspect kept; flip, rotate, resize in percent.
# Coordinates are those of a 1280 x 1024 screen.
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
WALK_NAME=flt-walk WALK_SAY=walk WALK_SHOT_PAUSE=0.7
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/fltwalk"
source "$SRC/plugins/filters/basic/tests/walk-filters.sh"

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
picture=$PROGRAM/camera.jpg
convert -seed 7 -size 1600x1200 plasma:fractal -blur 0x2 \( -size 1600x1200 gradient:'#3d85c6-#f1c232' \) \
  -compose overlay -composite -quality 92 "$picture"
exiftool -q -overwrite_original -Make=Lumetra -Model="DZ-100" "-DateTimeOriginal=2026:05:06 10:00:00" "$picture"

walk_display
walk_install fltwalk
walk_open_album "$picture"
click 340 133 1                     # the picture's thumbnail
click 444 57 5                      # Edit
check "the editor opens on the picture" '[ -n "$(window "^camera.jpg - ")" ]' 20
shot opened
click 522 57 1.5
shot menu-filter
xdotool key Escape; sleep 0.5
click 444 57 1.5
shot menu-image
xdotool key Escape; sleep 0.5
# The slider panes share one layout: the preview at the top of the strip,
# the first slider at y 368, Apply at the bottom right.
filter() { click 522 57; click 585 "$1" 2; }
click 522 57; click 585 105 2       # Filter > Brightness & Contrast
shot brightness
drag 1143 368 1185 368              # brightness up
shot brightness-drag
check "the preview follows the slider" '[ "$(pixel brightness-drag 1175 205)" != "$(pixel brightness 1175 205)" ]'
check "the view is not changed yet" '[ "$(pixel brightness-drag 500 500)" = "$(pixel brightness 500 500)" ]'
click $APPLY 2
shot brightness-applied
check "Apply changes the picture" '[ "$(pixel brightness-applied 500 500)" != "$(pixel brightness 500 500)" ]'
click $UNDO 2
shot brightness-undone
check "Undo brings it back" '[ "$(pixel brightness-undone 500 500)" = "$(pixel brightness 500 500)" ]'
for f in "147 gamma" "189 balance" "279 sharpness" "321 blur"; do
  read -r y name <<< "$f"
  filter "$y"
  shot "$name"
  # The level sliders start at their left end.
  case $name in sharpness|blur) drag 1098 368 1190 368 ;; *) drag 1143 368 1190 368 ;; esac
  shot "$name-drag"
  check "$name: the preview follows the slider" '[ "$(pixel $name-drag 1175 205)" != "$(pixel $name 1175 205)" ]'
  click $APPLY 2
  shot "$name-applied"
  check "$name: Apply changes the picture" '[ "$(pixel $name-applied 500 500)" != "$(pixel $name 500 500)" ]'
  click $UNDO 2
done
for f in "417 sepia" "459 monochrome"; do
  read -r y name <<< "$f"
  filter "$y"
  shot "$name"
  check "$name: the preview shows the tone" '[ "$(pixel $name 1175 205)" != "$(pixel brightness 1175 205)" ]'
  click $APPLY 2
  shot "$name-applied"
  check "$name: Apply changes the picture" '[ "$(pixel $name-applied 500 500)" != "$(pixel brightness 500 500)" ]'
  click $UNDO 2
done
filter 231                          # Hue & Saturation
shot hue
click $CANCEL 1
title() { xdotool getwindowname "$(window "^camera.jpg - ")"; }
image 105                           # Image > Rotate
shot rotate
click 1200 347 1.5                  # Clockwise 90
shot rotate-clockwise
check "the thumbnail turns" '[ "$(pixel rotate-clockwise 1080 200)" != "$(pixel rotate 1080 200)" ]'
click $APPLY 2
shot rotate-applied
check "the picture stands upright: its old right part is background now" \
  '[ "$(pixel rotate-applied 950 300)" = "$(pixel rotate-applied 20 300)" ] && [ "$(pixel rotate 950 300)" != "$(pixel rotate 20 300)" ]'
click $UNDO 2
image 147                           # Image > Flip
shot flip
click 1203 347 1.5                  # Vertical
shot flip-vertical
check "the thumbnail mirrors" '[ "$(pixel flip-vertical 1080 200)" != "$(pixel flip 1080 200)" ]'
click $APPLY 2
shot flip-applied
check "the picture is mirrored" '[ "$(pixel flip-applied 300 500)" != "$(pixel flip 300 500)" ]'
click $UNDO 2
image 195                           # Image > Resize
shot resize
click 1217 303 1                    # the unit box
shot resize-units
xdotool key Down Return; sleep 1
shot resize-percent
click 1120 303 0.5
xdotool key End BackSpace BackSpace BackSpace; xdotool type 50; sleep 1
shot resize-typed
click $APPLY 2
shot resize-applied
# Fitted to the same view, a picture of half the size shows at twice the zoom.
zoom() { title | sed 's/.* - \([0-9]*\)%$/\1/'; }
check "the picture is half as large: twice the zoom ($(zoom)%)" '[ $(( $(zoom) - 2 * 64 )) -ge -2 ] && [ $(( $(zoom) - 2 * 64 )) -le 2 ]' 5
click $UNDO 2
image 237                           # Image > Crop
shot crop
drag 912 542 850 542                # the right handle inwards, aspect kept
shot crop-handle
check "the frame moved: no blue left at its old right edge" '[ "$(pixel crop-handle 912 420)" != "srgb(0,0,255)" ]'
check "the frame's new right edge is blue" '[ "$(pixel crop-handle 850 420)" = "srgb(0,0,255)" ] || [ "$(pixel crop-handle 849 420)" = "srgb(0,0,255)" ]'
click $APPLY 2
shot crop-applied
check "the cropped picture is smaller: a larger zoom ($(zoom)%)" '[ "$(zoom)" -gt 64 ]' 5
click $UNDO 2
shot end
[ "$fails" -eq 0 ] && say "all steps passed" || say "$fails steps failed"
exit "$fails"
