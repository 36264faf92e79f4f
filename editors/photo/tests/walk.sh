#!/usr/bin/env bash
# Walks the picture editor as a new user would, in the real program under
# Xvfb with X input from xdotool; screenshots in
# build/tests/screens/pe-walk-*.png. Not a CTest test (it stops the
# prefix's wineserver when done, unless another run of ours still uses it).
#   editors/photo/tests/walk.sh [build folder]
# The program folder is a copy of build/bin with the test filter as the
# only filter plug-in in its "Plugins"; a picture is put into the first
# album. Steps: Browse, select the picture, Edit; zoom in, fit, actual size, scroll; rectangle, ellipse,
# polygon and lasso selections; Ctrl-drag of the lasso piece, cut, paste;
# the test filter on the pasted piece; text placed, resized and moved;
# undo, redo; Save As JPEG; close; the browser shows the new file.
# Coordinates are those of a 1280 x 1024 screen.
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WALK_NAME=pe-walk
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/pewalk"
drag() {   # x0 y0 x1 y1 [keys]
  local x y i
  [ -n "${5:-}" ] && xdotool keydown "$5"
  xdotool mousemove "$1" "$2" sleep 0.2 mousedown 1
  for i in 1 2 3 4; do
    x=$(( $1 + ($3 - $1) * i / 4 )); y=$(( $2 + ($4 - $2) * i / 4 ))
    xdotool mousemove "$x" "$y" sleep 0.08
  done
  xdotool mouseup 1
  [ -n "${5:-}" ] && xdotool keyup "$5"
  sleep 1
}

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
# The test filter alone answers the filter kinds the walk uses.
rm -f "$PROGRAM"/Plugins/IFP_*.kpl
cp "$BUILD/tests/Plugins/IFP_EditTest.kpl" "$PROGRAM/Plugins/"
picture=$PROGRAM/walk.jpg
convert -size 1200x900 gradient:'#6fa8dc-#f6b26b' -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
  -gravity center -fill '#1a5c2a' -pointsize 300 -annotate 0 Kem -quality 92 "$picture"
exiftool -q -overwrite_original -Make=Lumetra "-DateTimeOriginal=2026:05:06 10:00:00" "$picture"

walk_display
walk_install pewalk
walk_start pewalk
rm -f "$album"/walk*.jpg
cp "$picture" "$album/"
walk_browse_first_album
click 340 133 1                     # the picture's thumbnail
shot browser
click 444 57 5                      # Edit
check "the editor opens on the picture" '[ -n "$(window "^walk.jpg - ")" ]' 20
check "the browser is hidden under it" '! mapped "$browser"' 10
shot opened

click 313 1007 0.5; click 500 500 1 # Zoom In, a click into the picture
check "zoom in shows 100%" '[ -n "$(window "^walk.jpg - 100%$")" ]' 5
shot zoomin
click 206 1007                      # Fit to Window
check "fit shows 85%" '[ -n "$(window "^walk.jpg - 85%$")" ]' 5
click 237 1007                      # Actual Size
click 344 1007 0.5                  # Scroll
drag 600 500 400 300
shot scrolled
click 206 1007                      # Fit to Window

click 390 1007 0.5; drag 200 300 500 600    # Select Rectangle
shot rectangle
click 420 1007 0.5; drag 600 250 900 560    # Select Circle
shot ellipse
click 450 1007 0.5                          # Select Polygon
for p in "150 700" "400 650" "350 850" "150 850"; do click $p 0.3; done
click 150 850 1
shot polygon
click 482 1007 0.5                          # Select Lasso
xdotool mousemove 240 430 sleep 0.2 mousedown 1
for p in "300 420" "380 440" "420 500" "420 580" "380 640" "300 650" "240 620" "220 540" "230 460"; do
  xdotool mousemove $p sleep 0.05
done
xdotool mouseup 1; sleep 1
shot lasso
drag 320 540 700 620 ctrl                   # Ctrl-drag: a copy moves
shot ctrldrag
check "the copy lies at its new place, the original stays" \
  '[ "$(pixel ctrldrag 650 560)" = "$(pixel lasso 280 540)" ] && [ "$(pixel ctrldrag 280 540)" = "$(pixel lasso 280 540)" ]'
click 100 1007                              # Cut
shot cut
click 161 1007 1.5                          # Paste
shot pasted
click 522 57; click 578 105 1.5             # Filter > Brightness (the test filter)
shot pane
click 1127 134 1.5                          # Apply
shot filtered
check "the filter changed the pasted piece" '[ "$(pixel filtered 520 520)" != "$(pixel pasted 520 520)" ]'
check "the filter left the picture outside it" '[ "$(pixel filtered 150 300)" = "$(pixel pasted 150 300)" ]'

click 444 57; click 500 159 1.5             # Image > Insert Text
click 1127 134 1.5                          # Apply: the text floats
shot text
drag 917 631 731 575                        # its bottom right handle, inward
shot text-resized
drag 400 540 450 720                        # moved down
shot text-moved
click 24 1007                               # Undo: back up
shot undone
click 52 1007                               # Redo
shot redone
check "undo and redo move the text" '[ "$(pixel undone 300 690)" != "$(pixel redone 300 690)" ]'

click 366 57; click 412 147 3               # Save > Save As
shot saveas
xdotool mousemove 767 373 sleep 0.2 click 1 sleep 0.2 key End
for i in $(seq 1 12); do xdotool key BackSpace; done
xdotool type --delay 30 "walk_edited"
click 739 710 3                             # Save
check "the saved file exists" '[ -f "$album/walk_edited.jpg" ]' 10
check "it keeps the shooting date" \
  '[ "$(exiftool -s3 -DateTimeOriginal "$album/walk_edited.jpg")" = "2026:05:06 10:00:00" ]'
check "it reads Orientation 1" '[ "$(exiftool -s3 -n -Orientation "$album/walk_edited.jpg")" = 1 ]'
check "the editor goes on on the saved file" '[ -n "$(window "^walk_edited.jpg - ")" ]' 10
shot saved
click 20 25 3                               # Back
check "the editor is gone" '[ -z "$(window "^walk_edited.jpg - ")" ]' 10
check "the browser is back" 'mapped "$browser"' 10
sleep 2
shot back
say "$fails failed"
[ $fails -eq 0 ]
