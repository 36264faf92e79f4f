#!/usr/bin/env bash
# Walks the HTML album as a new user under Xvfb with xdotool: the launcher's
# HTML Album, pictures added from the source pane, files dragged onto a cell
# and a cell onto another, rows, columns and thumbnail size, the title
# restyled from a double click, a comment, a tile background, a turn, the
# picture editor on a copy, the three views, Confirm (the prefix's HTML handler is a recorder, never a
# browser), Save As and closing. Screenshots go to
# build/tests/screens/webalbum-*.png, the saved album to build/home/walk-album.
# By hand, after a build and the tests' fixtures, when no test runs:
#   plugins/webalbum/tests/walk.sh [build folder] [stop after step]
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WALK_NAME=webalbum
source "$SRC/tools/walk-lib.sh" "${1:-}"
STOP=${2:-99}
PROGRAM="$BUILD/walk-webalbum"
PICS="$BUILD/home"
FIX="$BUILD/tests/webalbum/fixtures"
OPENED="$PROGRAM/opened.txt"
shot() { sleep 0.5; import -window root "$SHOTS/$WALK_NAME-$1.png"; say "screenshot $WALK_NAME-$1.png"; }

rm -rf "$PROGRAM" "$PICS/walk-webalbum" "$PICS/walk-album"
cp -r "$BUILD/bin" "$PROGRAM"
mkdir -p "$PICS/walk-webalbum"
cp "$FIX/orient1.jpg" "$PICS/walk-webalbum/a_landscape.jpg"
cp "$FIX/orient6.jpg" "$PICS/walk-webalbum/b_portrait6.jpg"
cp "$FIX/small.jpg" "$PICS/walk-webalbum/c_small.jpg"
cp "$FIX/crafted.jpg" "$PICS/walk-webalbum/d_comment.jpg"
cp "$FIX/upright640.jpg" "$PICS/walk-webalbum/e_upright.jpg"

walk_display
walk_install walk-webalbum
# Pages are "opened" by a recorder that notes the path: no browser runs.
RECORDER='C:\windows\system32\cmd.exe /c echo %1>>Y:\walk-webalbum\opened.txt'
"$KEM_WINE" reg add 'HKCR\.html' /ve /d walkrecorder /f </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add 'HKCR\walkrecorder\shell\open\command' /ve /d "$RECORDER" /f </dev/null >/dev/null 2>&1
unregister() {
  "$KEM_WINE" reg delete 'HKCR\.html' /f </dev/null >/dev/null 2>&1
  "$KEM_WINE" reg delete 'HKCR\walkrecorder' /f </dev/null >/dev/null 2>&1
}
trap 'unregister; [ -n "${PROGRAM_PID:-}" ] && kill $PROGRAM_PID 2>/dev/null; kem_prefix_leave; kill $WALK_XVFB 2>/dev/null' EXIT

click_in_settled() {
  local x y
  read -r x y <<<"$(origin "$1")"
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.3 click 1
  sleep 0.5
}
# A click at a point of a dialog's client area (under its caption band).
dlg_click() { click_in_settled "$1" $(( $2 + 3 )) $(( $3 + 27 )); }
done_at() { [ "$1" -ge "$STOP" ] && { say "stopped after step $1"; exit $fails; }; }

cd "$PROGRAM"
WINEDEBUG=-all "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/walk-webalbum-wine.log" &
PROGRAM_PID=$!
check "the launcher shows" 'wait_for "^Menu$" 60'
launcher=$(window "^Menu$")
sleep 2
shot 01-launcher
done_at 1

# ---- 2: the launcher's HTML Album opens the frame with an empty layout
click 815 519
check "HTML Album opens" 'wait_for "^HTML Album$" 30'
frame=$(window "^HTML Album$")
sleep 3
shot 02-open
done_at 2

# ---- 3: the source pane's folder of pictures, all selected, Add
pixel_at() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | tail -1
}
open_folder() {
  local r g b
  for try in 1 2 3; do
    read -r r g b <<<"$(pixel_at 150 113)"
    [ -n "$r" ] && [ $((r + g + b)) -gt 450 ] && break
    xdotool mousemove 214 113 sleep 0.3 click 1 sleep 1
  done
  xdotool mousemove 88 136 sleep 0.2 click 1 sleep 0.2 key End
  for i in $(seq 90); do xdotool key BackSpace; done
  xdotool key Delete type --delay 20 "C:\\users\\root\\Pictures\\$1"
  xdotool key Return
  sleep 3
}
open_folder walk-webalbum
shot 03-folder
xdotool mousemove 60 200 sleep 0.2 click 1 sleep 1 key ctrl+a sleep 1
click 183 1001 6
shot 04-added
done_at 4

# ---- 5: a file dragged from the source pane onto an empty cell, and a
# cell dragged onto another
drag() {   # from x y to x y
  xdotool mousemove "$1" "$2" sleep 0.3 mousedown 1 sleep 0.3
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(( $1 + ($3 - $1) * i / 10 )) $(( $2 + ($4 - $2) * i / 10 )) sleep 0.1
  done
  sleep 0.5
  xdotool mouseup 1
  sleep 2
}
xdotool mousemove 57 308 sleep 0.2 click 1 sleep 0.5
drag 57 308 829 572
shot 05-file-dropped
drag 651 413 829 731
shot 06-cell-moved
done_at 6

# ---- 6: rows 4 (typed over the 3), columns 2, thumbnails large
xdotool mousemove 1193 239 sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.2 key ctrl+a type 4
sleep 2
xdotool mousemove 1193 268 sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.2 key ctrl+a type 2
sleep 2
xdotool mousemove 1240 211 sleep 0.3 click 1 sleep 1
shot 07-size-list
xdotool key Down sleep 0.3 key Return
sleep 2
shot 08-grid
done_at 8

# ---- 7: a double click on the title: the Text dialog; the title typed
# anew, size 7, bold
xdotool mousemove 650 208 sleep 0.2 click 1 sleep 0.8 click --repeat 2 --delay 120 1
check "the Text dialog opens" 'wait_for "^Text$" 10'
text=$(window "^Text$")
sleep 1
shot 09-text-dialog
dlg_click "$text" 200 180
xdotool key ctrl+End sleep 0.2 key shift+ctrl+Home sleep 0.2 key Delete
xdotool type --delay 40 "Summer & <friends>"
# Size 7 from the size list, then OK.
dlg_click "$text" 140 55
sleep 0.8
shot 10-size-list
xdotool key End sleep 0.3 key Return
sleep 0.5
shot 10-text-chosen
dlg_click "$text" 312 266
sleep 2
shot 11-title-restyled
done_at 11

# ---- 8: comments published; a comment for the selected picture
click 1087 415 1
click 570 356 1     # the first picture's cell
click 1196 457 1
check "the Comments dialog opens" 'wait_for "^Comments$" 10'
comments=$(window "^Comments$")
sleep 1
dlg_click "$comments" 200 90
xdotool type --delay 40 "At the lake <3"
shot 12-comment
dlg_click "$comments" 292 187
sleep 1
done_at 12

# ---- 9: a tile background from "Tile 1"
click 1196 487 2
check "the Background dialog opens" 'wait_for "^Background$" 10'
background=$(window "^Background$")
sleep 1
shot 13-background-dialog
dlg_click "$background" 120 20
sleep 1
xdotool key Down sleep 0.3 key Return
sleep 2
dlg_click "$background" 60 80
sleep 1
shot 14-background-tile
dlg_click "$background" 325 390
sleep 3
shot 15-background-applied
done_at 15

# ---- 10: the selected picture turned clockwise from the tool menu
click 570 356 1
click 366 52 1
shot 16-rotate-menu
xdotool key Down sleep 0.2 key Return
sleep 2
shot 17-rotated
done_at 17

# ---- 10b: Edit: the picture editor opens on an upright copy of the
# selected picture over the album; Back returns to the album
click 570 356 1
click 443 54 6
check "the picture editor opens over the album" '[ -n "$(window "^Image Edit")" ]' 20
shot 17b-editor
click 20 25 4                               # Back
check "the album frame is back" 'mapped "$frame"' 15
shot 17e-edited
done_at 17

# ---- 11: the three views from the zoom slider
for view in 2 3 1; do
  xdotool mousemove $((300 + (view - 1) * 30)) 1000 sleep 0.3 click 1
  sleep 3
  shot 18-view$view
done
done_at 18

# ---- 12: Confirm: the preview is written and handed to the (recording)
# HTML handler
rm -f "$OPENED"
click 1110 1008 1
check "Confirm hands the preview's index page to the HTML handler"   '[ -s "$OPENED" ] && grep -qi "index.html" "$OPENED"' 60
say "opened: $(tr -d '\r' < "$OPENED" 2>/dev/null)"
shot 19-confirmed
done_at 19

# ---- 13: Save As into the pictures folder as "walk-album"
click 1230 1001 2
check "the Save As dialog opens" 'wait_for "^Save As$" 10'
saveas=$(window "^Save As$")
sleep 2
shot 20-save-as
# The pictures folder in the tree, the name typed, Save.
click 182 377 1
click 345 102 0.5
xdotool type --delay 40 "walk-album"
shot 21-save-as-named
click 315 440 3
check "the album is saved into the pictures folder" '[ -f "$PICS/walk-album/index.html" ]' 60
shot 22-saved
done_at 22

# ---- 14: closing after the save asks nothing; the launcher comes back
xdotool key alt+F4
sleep 3
shot 23-closed
check "closing the saved album shows the launcher" 'mapped "$launcher"' 15
check "no question is left open" '[ -z "$(window "^Lumetra Duvuzo$")" ]'
# The saved album from outside: every link resolves, the pages parse, the
# crafted comment is text.
if [ -f "$PICS/walk-album/index.html" ]; then
  /usr/bin/python3 "$SRC/plugins/webalbum/tests/check_pages.py" "$PICS/walk-album" >/dev/null 2>&1 &&
    say "ok   the saved album's links and pages check" || { say "FAIL the saved album's links and pages"; fails=$((fails + 1)); }
fi
click_in_settled "$launcher" 725 535
sleep 3
say "done: $fails failures"
exit $fails
