#!/usr/bin/env bash
# Walks the movie editor as a new user would, in the real program under
# Xvfb with X input from xdotool; screenshots in
# build/tests/screens/ce-walk-*.png. Not a CTest test (it stops the
# prefix's wineserver when done, unless another run of ours still uses it).
#   editors/clip/tests/walk.sh [build folder]
# The program folder is a copy of build/bin with the test filter as the
# only filter plug-in in its "Plugins"; a movie is put into the first
# album. Steps: Browse, select the movie, Edit; play, pause, one frame on and back; the turn (a movie
# filter), then sepia frame by frame; undo, redo; Save As a ".mov" (its
# dialog moved aside to show the paused picture beside it); close;
# the browser plays the saved movie. ffprobe then reads the saved movie.
# Coordinates are those of a 1280 x 1024 screen.
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WALK_NAME=ce-walk
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/cewalk"

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
# The test filter alone answers the filter kinds the walk uses.
rm -f "$PROGRAM"/Plugins/IFP_*.kpl
cp "$BUILD/tests/Plugins/IFP_EditTest.kpl" "$PROGRAM/Plugins/"
movie=$PROGRAM/walk.mov
ffmpeg -v error -y -f lavfi -i "testsrc2=size=320x240:rate=15:duration=4" -f lavfi -i "sine=frequency=440:duration=4" \
  -c:v mjpeg -q:v 3 -c:a pcm_s16le -shortest "$movie"

walk_display
walk_install cewalk
walk_start cewalk
rm -f "$album"/walk*
cp "$movie" "$album/"
walk_browse_first_album
click 340 133 1                     # the movie's thumbnail
shot browser
click 444 57 5                      # Edit
check "the editor opens on the movie" '[ -n "$(window "^walk.mov$")" ]' 20
check "the browser is hidden under it" '! mapped "$browser"' 10
shot opened
# Two screenshots differ in more than 50 pixels of a region (w h x y).
differ() {
  local n
  n=$(compare -metric AE -extract "${3}x${4}+${5}+${6}" "$SHOTS/ce-walk-$1.png" "$SHOTS/ce-walk-$2.png" null: 2>&1)
  [ "${n%%.*}" -gt 50 ] 2>/dev/null
}
# The mean colour saturation of the movie's middle (0 grey to 1 pure colours).
saturation() {
  convert "$SHOTS/ce-walk-$1.png" -crop 200x240+430+400 -colorspace HSL -channel G -separate -format "%[fx:mean]" info:
}

click 794 1007 2                    # Play
shot playing
click 845 1007 1                    # Pause
shot paused
check "playing moved the picture on" 'differ opened paused 320 240 370 405'
click 949 1007 1                    # 1 Frame Forward
shot stepped
click 897 1007 1                    # 1 Frame Back

click 444 57; click 470 105 1.5     # Movie > Rotate (the test filter)
shot pane
click 1127 134 5                    # Apply
shot turned
check "the turned movie stands upright" \
  '[ "$(pixel turned 385 500)" = "srgb(0,0,0)" ] && [ "$(pixel opened 385 500)" != "srgb(0,0,0)" ]'
click 522 57; click 565 105 1.5     # Filter > Sepia, frame by frame
click 1127 134 8                    # Apply
shot sepia
check "sepia took the colours" 'awk "BEGIN{exit !($(saturation sepia) < 0.5 && $(saturation turned) > 0.7)}"'
click 25 1007 3                     # Undo
shot undone
check "undo brings the colours back" 'awk "BEGIN{exit !($(saturation undone) > 0.7)}"'
click 54 1007 3                     # Redo
shot redone
check "redo tones them again" 'awk "BEGIN{exit !($(saturation redone) < 0.5)}"'

click 366 57; click 412 147 3       # Save > Save As
shot saveas
# The dialog stands over the paused picture; moved aside, the picture
# shows beside it (toned), and it goes back to its place.
xdotool mousemove 520 303 sleep 0.3 mousedown 1 sleep 0.3 mousemove 700 303 sleep 0.3 mousemove 900 303 \
  sleep 0.3 mouseup 1; sleep 1.5
shot saveas-aside
check "the paused picture shows beside the Save As dialog" \
  'awk "BEGIN{exit !($(saturation saveas-aside) < 0.5)}" && [ "$(pixel saveas-aside 530 520)" != "srgb(0,0,0)" ]'
xdotool mousemove 900 303 sleep 0.3 mousedown 1 sleep 0.3 mousemove 700 303 sleep 0.3 mousemove 520 303 \
  sleep 0.3 mouseup 1; sleep 1
xdotool mousemove 767 373 sleep 0.2 click 1 sleep 0.2 key End
for i in $(seq 1 8); do xdotool key BackSpace; done
xdotool type --delay 30 "walk_edited"
click 739 710 5                     # Save
saved="$album/walk_edited.mov"
check "the saved movie exists" '[ -f "$saved" ]' 10
check "the editor goes on on the saved movie" '[ -n "$(window "^walk_edited.mov$")" ]' 10
shot saved
probe=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=codec_name,time_base,nb_read_frames -of csv=p=0 "$saved" 2>&1)
say "ffprobe: $probe"
check "ffprobe reads mjpeg at 1/600, 60 frames" '[ "$probe" = "mjpeg,1/600,60" ]'
click 20 25 3                       # Back
check "the editor is gone" '[ -z "$(window "^walk_edited.mov$")" ]' 10
check "the browser is back" 'mapped "$browser"' 10
sleep 2
shot back
xdotool mousemove 442 133 sleep 0.3 click --repeat 2 --delay 80 1; sleep 3
shot viewer
click 1018 964 2.5                  # the viewer's Play
shot viewer-playing
check "the browser plays the saved movie" 'differ viewer viewer-playing 240 320 648 378'
say "$fails failed"
[ $fails -eq 0 ]
