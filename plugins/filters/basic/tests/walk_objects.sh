#!/usr/bin/env bash
# Walks the filters that complete the editors' menus, in the real program
# under Xvfb with X input from xdotool; screenshots in
# build/tests/screens/obj-walk-*.png. Not a CTest test (it stops the
# prefix's wineserver when done: run it when no test runs).
#   plugins/filters/basic/tests/walk_objects.sh [build folder]
# Picture editor, on a camera picture whose maker note carries distortion
# values: Distortion in Auto, then Manual with the slider; Insert Text
# typed, applied and placed. Movie editor, on a 10-second movie: Cut with
# the marks set, keeping the range; Export Frame saved as a JPEG, which
# ImageMagick then reads.
# Coordinates are those of a 1280 x 1024 screen.
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
WALK_NAME=obj-walk
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/objwalk"
source "$SRC/plugins/filters/basic/tests/walk-filters.sh"
# Two screenshots differ in more than 50 pixels of a region (w h x y).
differ() {
  local n
  n=$(compare -metric AE -extract "${3}x${4}+${5}+${6}" "$SHOTS/$WALK_NAME-$1.png" "$SHOTS/$WALK_NAME-$2.png" null: 2>&1)
  [ "${n%%.*}" -gt 50 ] 2>/dev/null
}

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
# A grid photo with the camera's distortion values in its maker note.
picture=$PROGRAM/camera.jpg
convert -size 1600x1200 xc:'#f4f0e6' -fill none -stroke '#203040' -strokewidth 5 \
  -draw "$(for x in $(seq 0 100 1600); do printf 'line %d,0 %d,1199 ' $x $x; done)" \
  -draw "$(for y in $(seq 0 100 1200); do printf 'line 0,%d 1599,%d ' $y $y; done)" \
  -type TrueColor -quality 92 "$picture"
python3 -c "
import sys; sys.path.insert(0, '$SRC/plugins/filters/warp/tests')
from make_camera_fixtures import maker_note_tiff, with_exif
p = sys.argv[1]
data = open(p, 'rb').read()
open(p, 'wb').write(with_exif(data, maker_note_tiff(0, (0, 0, 0, -1500, -3000, -4500))))
" "$picture"
movie=$PROGRAM/clip.mov
ffmpeg -v error -y -f lavfi -i "testsrc2=size=320x240:rate=10:duration=10" -c:v mjpeg -q:v 3 "$movie"

walk_display
walk_install objwalk
walk_open_album "$picture" "$movie"
shot browser
WALK_STAGE=${WALK_STAGE:-all}
click 340 133 1                     # the first thumbnail
click 444 57 5                      # Edit
shot opened
click 444 57 1.5
shot menu-image
xdotool key Escape; sleep 0.5
click 522 57 1.5
shot menu-filter
xdotool key Escape; sleep 0.5
[ "$WALK_STAGE" = menus ] && exit 0
image 375                           # Image > Distortion
sleep 3
shot distortion
check "Auto is chosen and its preview bends the grid" \
  '[ "$(pixel distortion 1081 323)" != "$(pixel distortion 1081 367)" ] && differ distortion opened 200 150 1072 128'
click $APPLY 4
shot distortion-applied
check "Auto's correction reaches the picture" 'differ distortion-applied opened 900 700 30 160'
click $UNDO 2
shot distortion-undone
check "Undo brings the grid back" '! differ distortion-undone opened 900 700 30 160'
image 375
sleep 3
click 1080 350 2                    # Manual
shot distortion-manual
check "Manual shows the picture uncorrected" '! differ distortion-manual opened 900 700 30 160'
drag 1144 403 1100 403              # the slider to the left
sleep 2
shot distortion-slider
check "the slider's correction shows in the thumbnail" 'differ distortion-slider distortion-manual 200 150 1072 128'
click $APPLY 4
shot distortion-manual-applied
check "Manual's correction reaches the picture" 'differ distortion-manual-applied opened 900 700 30 160'
click $UNDO 2
[ "$WALK_STAGE" = distortion ] && exit 0
image 285                           # Image > Insert Text
shot text
click 1160 400 0.5                  # the text edit
xdotool type --delay 60 "Summer 2026"; sleep 0.5
click 1170 855 1                    # the style list
shot text-styles
xdotool key Down Down Return; sleep 1
click 1170 887 1                    # the colour chooser
shot text-colours
xdotool key Down Down Down Return; sleep 1
shot text-typed
click $APPLY 3
shot text-applied
blue() { convert "$SHOTS/$WALK_NAME-$1.png" -crop "$2" -fx "b > 0.75 && r < 0.45 ? 1 : 0" -format "%[fx:mean*w*h]" info:; }
check "the text floats over the picture in its colour" '[ "$(blue text-applied 700x80+160+500 | cut -d. -f1)" -gt 1000 ]'
drag 400 540 400 300                # moved up
click 200 900 2                     # placed where it lies
shot text-placed
check "the text was moved and placed" \
  '[ "$(blue text-placed 700x80+160+260 | cut -d. -f1)" -gt 1000 ] && [ "$(blue text-placed 700x80+160+500 | cut -d. -f1)" -lt 100 ]'
click 20 25 3                       # Back
shot closing
click 638 546 3                     # No: the picture file stays as it was
check "the browser is back" '[ -n "$(window "^Lumetra Duvuzo$")" ]' 10
[ "$WALK_STAGE" = text ] && exit 0
click 443 133 1                     # the movie's thumbnail
click 444 57 5                      # Edit
check "the movie editor opens" '[ -n "$(window "^clip.mov$")" ]' 20
shot movie
click 444 57 1.5
shot movie-menu
xdotool key Escape; sleep 0.5
click 522 57 1.5
shot movie-menu-filter
xdotool key Escape; sleep 0.5
[ "$WALK_STAGE" = movie ] && exit 0
movie() { click 444 57; click 470 "$1" 2; }
drag 277 980 800 980                # the position to the end of the movie
shot movie-end
drag 782 980 200 980                # and back to its start
movie 188                           # Movie > Cut
shot cut
drag 277 969 378 969                # the in mark to 2 s
drag 782 969 529 969                # the out mark to 5 s
shot cut-marked
check "Apply, off while the whole movie was marked, comes on with the marks" 'differ cut cut-marked 110 34 1160 985'
click 1080 218 1                    # Inside
shot cut-inside
check "Inside shows the marked range as the part that goes" 'differ cut-inside cut-marked 520 12 270 962'
check "Inside is chosen" '[ "$(pixel cut-inside 1080 218)" != "$(pixel cut-marked 1080 218)" ]'
click 1080 142 1                    # Outside
shot cut-outside
click $APPLY 6
shot cut-applied
drag 277 980 800 980                # the position to the end of what is left
shot cut-end
check "less movie is left: its end shows another time" 'differ cut-end movie-end 70 20 885 970'
drag 782 980 200 980
[ "$WALK_STAGE" = cut ] && exit 0
movie 146                           # Movie > Export Frame
shot export
click $APPLY 3                      # Save
shot export-dialog
check "the save dialog offers the filter's name" '[ -n "$(window "^Save As$")" ]' 5
click 738 710 4                     # Save (Exif-JPEG, "Export Frame")
shot export-saved
saved="$album/Export Frame.jpg"
check "the frame was saved as a JPEG of the movie's size" \
  '[ "$(identify -format "%m %wx%h" "$saved" 2>/dev/null)" = "JPEG 320x240" ]' 10
check "the saved frame says it is upright, or nothing" \
  '[ "$(exiftool -s3 -n -Orientation "$saved" 2>/dev/null)" = 1 ] || [ -z "$(exiftool -s3 -n -Orientation "$saved" 2>/dev/null)" ]'
shot end
[ "$fails" -eq 0 ] && say "all steps passed" || say "$fails steps failed"
exit "$fails"
