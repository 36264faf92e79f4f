#!/usr/bin/env bash
# Starts the real program under Xvfb as a new user and drives the panorama
# with xdotool, in the manner of app/tests/drive.sh; screenshots go to
# build/tests/screens/pano-*.png. By hand, after a build, when no test runs:
#   plugins/panorama/tests/drive_panorama.sh [build folder]
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WALK_NAME=pano WALK_SAY=drive WALK_SHOT_PAUSE=0
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/drive-pano"

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"

walk_display
walk_install drive-pano
# The album pane opens on a folder of shots: the ring set and a plain picture
# (the user's key carries the installation's id, so that the first start
# keeps the folder).
id=$("$KEM_WINE" reg query 'HKLM\Software\NORVANE\Lumetra Duvuzo 4' /v id </dev/null 2>/dev/null |
     awk '$1 == "id" {print $NF}' | tr -d '\r')
"$KEM_WINE" reg add 'HKCU\Software\NORVANE\Lumetra Duvuzo 4' /v id /t REG_SZ /d "$id" /f </dev/null >/dev/null 2>&1
pics="$BUILD/drive-pano-pics"
rm -rf "$pics"; mkdir -p "$pics"
cp "$BUILD"/tests/panorama/fixtures/ring/ring*.jpg "$BUILD/tests/panorama/fixtures/bad/plain.jpg" "$pics/"
"$KEM_WINE" reg add 'HKCU\Software\NORVANE\Lumetra Duvuzo 4\Album' /v AlbumType /t REG_DWORD /d 1 /f \
  </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add 'HKCU\Software\NORVANE\Lumetra Duvuzo 4\Album' /v CurrentFolder /t REG_SZ \
  /d 'Y:\drive-pano-pics' /f </dev/null >/dev/null 2>&1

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
sleep 2
shot auto
# Every shot of the folder selected in the album pane and added: the plain
# picture among them is refused with one message.
click_in "$frame" 60 190
sleep 0.5
xdotool key ctrl+a
sleep 0.5
shot auto-selected
click_in "$frame" 167 1001
sleep 2
shot auto-added
xdotool key Return
sleep 1
shot auto-strip
# Remove takes the selected shot (the last) away; Stitch shows the result.
click_in "$frame" 1064 1003
sleep 1
shot auto-removed
click_in "$frame" 1201 999
sleep 4
shot auto-stitched
# The crop frame's left edge dragged inwards, then Save as a JPEG at Small.
geo() { xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'; }
read -r fx fy <<<"$(geo)"
xdotool mousemove $((fx + 281)) $((fy + 533)) sleep 0.3 mousedown 1 sleep 0.3 \
  mousemove $((fx + 340)) $((fy + 533)) sleep 0.3 mousemove $((fx + 420)) $((fy + 533)) sleep 0.3 mouseup 1
sleep 1
shot auto-cropped
click_in "$frame" 1201 999
sleep 2
shot auto-savedialog
xdotool type --delay 50 trip
xdotool key Return
check "the panorama is saved as a JPEG" '[ -s "$pics/trip.jpg" ]' 30
sleep 1
say "trip.jpg: $(identify -format '%w x %h, quality %Q' "$pics/trip.jpg" 2>/dev/null)"
shot auto-saved

# 360 degrees: back to the strip, the fifth shot added again, the mode
# changed, Stitch, and Save as a VR movie; a second save cancelled.
click_in "$frame" 1067 1003
sleep 1
click_in "$frame" 162 418
click_in "$frame" 167 1001
sleep 2
click_in "$frame" 439 100
sleep 0.5
xdotool key Down Return
sleep 0.5
shot auto-360mode
click_in "$frame" 1201 999
sleep 4
shot auto-360
click_in "$frame" 1201 999
sleep 2
shot auto-vrdialog
xdotool type --delay 50 trip
xdotool key Return
check "the VR movie is saved" '[ -s "$pics/trip.mov" ]' 60
sleep 1
say "trip.mov: $(ffprobe -v error -select_streams v -show_entries stream=width,height,nb_frames -of csv=p=0 "$pics/trip.mov")"
click_in "$frame" 1201 999
sleep 2
xdotool type --delay 50 cancelled
xdotool key Return
sleep 0.1
xdotool key Escape
sleep 3
shot auto-vrcancel
check "the cancelled movie is not kept" '[ ! -e "$pics/cancelled.mov" ]'
check "nothing half-written is left beside it" '[ -z "$(ls "$pics" | grep -v -E "^(plain|ring[1-5]|trip)\.(jpg|mov)$")" ]'

# Closing unsaved: Yes, then the save dialog cancelled, keeps the frame.
click_in "$frame" 1201 999
sleep 2
xdotool key Escape
click_in "$frame" 1067 1003
sleep 1
click_in "$frame" 1201 999
sleep 4
click_in "$frame" 24 34
sleep 2
shot auto-askclose
xdotool key Return
sleep 2
shot auto-closedialog
xdotool key Escape
sleep 2
check "the frame stays open" 'mapped "$frame"'
click_in "$frame" 1067 1003
sleep 1
click_in "$frame" 24 34
check "closing it shows the launcher" 'mapped "$launcher"' 10
sleep 1

# The free stitch's slot opens its frame.
click_in "$launcher" 533 494
check "the free stitch frame opens" 'wait_for "^Free Stitch Panorama$" 20'
frame=$(window "^Free Stitch Panorama$")
sleep 2
# Four shots of one size added from the album pane (ctrl-clicks).
click_in "$frame" 162 204
xdotool keydown ctrl
click_in "$frame" 60 311
click_in "$frame" 162 311
click_in "$frame" 60 418
xdotool keyup ctrl
click_in "$frame" 167 1001
sleep 3
shot free-added
# The top picture dragged to the right, turned clockwise and back.
read -r fx fy <<<"$(xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')"
xdotool mousemove $((fx + 800)) $((fy + 560)) sleep 0.3 mousedown 1 sleep 0.3 \
  mousemove $((fx + 850)) $((fy + 560)) sleep 0.3 mousemove $((fx + 950)) $((fy + 580)) sleep 0.3 mouseup 1
sleep 1
shot free-dragged
click_in "$frame" 366 57
sleep 1
shot free-rotatemenu
click_in "$frame" 433 105
sleep 1
shot free-rotated
click_in "$frame" 366 57
sleep 1
click_in "$frame" 433 147
sleep 1
# Edit opens the picture editor over the frame; its Back returns.
click_in "$frame" 444 57
check "the picture editor opens" 'wait_for "^Image Edit$" 20'
sleep 2
shot free-edit
click_in "$(window "^Image Edit$")" 24 34
check "the editor closes" '[ -z "$(window "^Image Edit$")" ]' 20
sleep 1
# The four stitching modes, each stitched and taken back with Try again.
for mode in 0 1 2 3; do
  click_in "$frame" 433 100
  sleep 0.5
  xdotool key Up Up Up
  for i in $(seq 1 $mode); do xdotool key Down; done
  xdotool key Return
  sleep 0.5
  click_in "$frame" 1201 999
  sleep 5
  shot free-mode$mode
  xdotool key Return   # a message of a stitch that stopped early, if any
  sleep 1
  if [ $mode -lt 3 ]; then click_in "$frame" 1067 1003; sleep 2; fi
done
# Saved as a bitmap at Medium.
sleep 2
click_in "$frame" 380 100
sleep 1
shot free-sizecombo
xdotool key Up Return
sleep 0.5
click_in "$frame" 1201 999
sleep 2
shot free-savedialog
xdotool type --delay 50 free
click_in "$frame" 766 423
sleep 1
shot free-formats
click_in "$frame" 748 522
sleep 0.5
click_in "$frame" 738 710
check "the panorama is saved as a bitmap" '[ -s "$pics/free.bmp" ]' 60
sleep 1
say "free.bmp: $(identify -format '%w x %h, %m' "$pics/free.bmp" 2>/dev/null)"
shot free-saved
click_in "$frame" 1067 1003
sleep 1
click_in "$frame" 24 34
check "closing it shows the launcher" 'mapped "$launcher"' 10

click_in "$launcher" 751 548
check "the program has ended" '! kill -0 $PROGRAM_PID 2>/dev/null' 20
say "$fails failed"
exit $((fails > 0))
