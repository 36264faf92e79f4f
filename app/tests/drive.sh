#!/usr/bin/env bash
# Starts the real program under Xvfb and drives it as a new user would,
# with X input from xdotool; saves screenshots in build/tests/screens/drive-*.png.
#   app/tests/drive.sh [build folder]
# The program folder is a copy of build/bin with the launcher test plug-ins
# (FNP_LaunchA, FNP_LaunchB) in its "Plugins". Checks, in order: the splash
# shows; the launcher shows; a click on "Photo print" opens its frame over
# the launcher, which is hidden, and the frame fills the screen; a second
# start ends by itself and the frame stays in front; closing the frame
# brings the launcher back; "Close" ends the program, leaving no process of
# it and no work folder. Then, started again on a folder of pictures, the
# browser's double clicks: each opens the viewer on the picture clicked, or
# the sound player on a sound.
# It stops the prefix's wineserver when done, unless another run of ours
# still uses it; run it when no test runs.
# DRIVE_DEBUG=+win (a Wine debug channel) logs to build/tests/drive-wine.log.
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WALK_NAME=drive WALK_SHOT_PAUSE=0
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/drive"

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
# The launcher's slots belong to the test plug-ins first: the real function
# plug-ins come back for the browser part.
rm -f "$PROGRAM"/Plugins/FNP_*.kpl
cp "$BUILD/tests/Plugins/FNP_LaunchA.kpl" "$BUILD/tests/Plugins/FNP_LaunchB.kpl" "$PROGRAM/Plugins/"

walk_display
# The installer's values for this program folder; the user's settings as new.
walk_install drive

cd "$PROGRAM"
WINEDEBUG=${DRIVE_DEBUG:--all} "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/drive-wine.log" &
PROGRAM_PID=$!

splash=
for i in $(seq 1 200); do
  splash=$(xwininfo -root -tree 2>/dev/null | awk '/lumetra duvuzo.exe/ && /400x344/ {print $1; exit}')
  [ -n "$splash" ] && break
  sleep 0.02
done
check "the splash shows" '[ -n "$splash" ]'
[ -n "$splash" ] && shot splash

check "the launcher shows" 'wait_for "^Menu$" 30'
launcher=$(window "^Menu$")
check "the splash is gone" '[ -z "$splash" ] || ! mapped "$splash"' 10
sleep 0.5
shot launcher

# "Photo print" (window 73,328 - 124,379) opens its frame over the launcher.
click_in "$launcher" 98 353
check "the photo print frame opens" 'wait_for "^Test photo print$" 10'
frame=$(window "^Test photo print$")
check "the launcher is hidden under the frame" '! mapped "$launcher"' 10
# Opened maximised (no placement stored): it covers the whole screen.
covers_screen() {
  xwininfo -id "$1" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{exit !(w >= 1280 && h >= 1024)}'
}
check "the frame fills the screen" 'covers_screen "$frame"' 5
sleep 0.5
shot frame

# A second start brings the running program's window to the front and ends.
start=$(date +%s)
"$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>&1
check "a second start ends by itself" '[ $(( $(date +%s) - start )) -lt 20 ]'
check "the frame is still shown" 'mapped "$frame"'
check "only one launcher exists" '[ $(xdotool search --name "^Menu$" | wc -l) -eq 1 ]'

# The frame's "Menu" button (the top-left block) closes it and brings the
# launcher back.
click_in "$frame" 24 34
check "closing the frame shows the launcher" 'mapped "$launcher"' 10
check "the frame is gone" '[ -z "$(window "^Test photo print$")" ]' 10
sleep 0.5
shot back

# "Close" (window 705,527 - 797,569) ends the program.
click_in "$launcher" 751 548
check "the program has ended" '! kill -0 $PROGRAM_PID 2>/dev/null' 20
# Only processes of this prefix count: other work trees run the program too.
ours_left() {
  local p
  for p in $(pgrep -f "Lumetra Duvuzo.exe"); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
check "no process of the program is left" '! ours_left' 10
work=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -name "Lumetra Duvuzo 4" | head -1)
check "the work folder is gone or empty" '[ ! -d "$work" ] || [ -z "$(ls -A "$work")" ]'

# The browser, on a folder of three pictures of one colour each, a sound and
# a file that nothing reads, sorted by name. A double click on a thumbnail
# opens the viewer on that picture, at any speed and without an earlier
# click; on the sound it opens the sound player.
pics="$BUILD/drive-pictures"
rm -rf "$pics"; mkdir -p "$pics"
convert -size 320x240 xc:'#c00000' "$pics/a_red.jpg"
convert -size 320x240 xc:'#00a000' "$pics/b_green.jpg"
convert -size 320x240 xc:'#0000c0' "$pics/c_blue.jpg"
python3 -c "
import wave
w = wave.open('$pics/d_tone.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(16000)); w.close()"
: > "$pics/e_nothing.jpg"
# A camera raw picture of 12 megapixels: it develops under a progress window.
python3 "$SRC/plugins/import/camraw/tests/make_krf.py" --big "$pics/f_raw.krf" 4004 3004
album='HKCU\Software\NORVANE\Lumetra Duvuzo 4\Album'
"$KEM_WINE" reg add "$album" /v AlbumType /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add "$album" /v BrowseOrView /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add "$album" /v CurrentFolder /t REG_SZ /d 'Y:\drive-pictures' /f </dev/null >/dev/null 2>&1

# The pixel is mostly the channel given (r, g or b).
tinted() {
  local r g b; read -r r g b <<<"$(screen_pixel "$1" "$2")"
  [ -n "$r" ] || return 1
  case $3 in
    r) [ "$r" -gt 150 ] && [ "$g" -lt 80 ] && [ "$b" -lt 80 ] ;;
    g) [ "$g" -gt 120 ] && [ "$r" -lt 80 ] && [ "$b" -lt 80 ] ;;
    b) [ "$b" -gt 150 ] && [ "$r" -lt 80 ] && [ "$g" -lt 80 ] ;;
  esac
}
# Double-clicks at a screen point with the given milliseconds between clicks.
double_click() { xdotool mousemove "$1" "$2" sleep 0.3 click --repeat 2 --delay "$3" 1; }
# Thumbnail n (0-based) of the browse pane, and the middle of the viewer.
THUMB_Y=134; thumb_x() { echo $(( 339 + 102 * $1 )); }
VIEW_X=770; VIEW_Y=555

# The real browser, not the test plug-ins, behind "Browse Images".
rm -f "$PROGRAM/Plugins/FNP_LaunchA.kpl" "$PROGRAM/Plugins/FNP_LaunchB.kpl"
cp "$BUILD"/bin/Plugins/FNP_*.kpl "$PROGRAM/Plugins/"
WINEDEBUG=${DRIVE_DEBUG:--all} "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>>"$BUILD/tests/drive-wine.log" &
PROGRAM_PID=$!
check "the launcher shows again" 'wait_for "^Menu$" 30'
launcher=$(window "^Menu$")
sleep 0.5
# "Browse Images" (window 330,215 - 470,295).
click_in "$launcher" 400 246
check "the browser opens" 'wait_for "^Lumetra Duvuzo$" 20'
check "the thumbnails show" 'tinted $(thumb_x 1) $THUMB_Y g && tinted $(thumb_x 2) $THUMB_Y b' 20
shot browse
for speed in 80 40; do
  double_click $(thumb_x 1) $THUMB_Y $speed
  check "a double click ($speed ms) opens the viewer on the green picture" 'tinted $VIEW_X $VIEW_Y g' 10
  shot "view-green-$speed"
  # A double click on the picture goes back to browsing.
  double_click $VIEW_X $VIEW_Y 60
  check "a double click on the picture browses again" 'tinted $(thumb_x 2) $THUMB_Y b' 10
done
# After a click on another thumbnail, on the last picture.
xdotool mousemove $(thumb_x 0) $THUMB_Y sleep 0.3 click 1
sleep 0.5
double_click $(thumb_x 2) $THUMB_Y 60
check "after a click on red, a double click opens the blue picture" 'tinted $VIEW_X $VIEW_Y b' 10
shot view-blue
double_click $VIEW_X $VIEW_Y 60
check "browsing again" 'tinted $(thumb_x 0) $THUMB_Y r' 10
double_click $(thumb_x 3) $THUMB_Y 60
check "a double click on the sound opens the sound player" 'wait_for "^Sound Player$" 10'
shot player
check "and the browser keeps browsing" 'tinted $(thumb_x 0) $THUMB_Y r'
double_click $(thumb_x 4) $THUMB_Y 60
sleep 2
shot nothing
check "a file nothing reads leaves the program running" 'kill -0 $PROGRAM_PID 2>/dev/null && [ -n "$(window "^Lumetra Duvuzo$")" ]'
frame=$(window "^Lumetra Duvuzo$")
# The raw picture, clicked in the viewer's film strip (two columns: the
# sixth file is on the third row, right): its development shows a progress
# window over the frame (a second window of the product's name); Escape
# (Cancel) stops it and leaves the program running. Chosen again after
# another file, it develops to the end.
named() { xdotool search --onlyvisible --name "^Lumetra Duvuzo$" 2>/dev/null | wc -l; }
STRIP_RAW_X=170; STRIP_Y=416; STRIP_OTHER_X=60
xdotool mousemove $STRIP_RAW_X $STRIP_Y sleep 0.3 click 1
check "a raw picture develops under a progress window" '[ "$(named)" -ge 2 ]' 20
shot raw-progress
xdotool key Escape
check "Cancel closes the progress window" '[ "$(named)" -eq 1 ]' 20
check "and the program keeps running" 'kill -0 $PROGRAM_PID 2>/dev/null'
sleep 1
shot raw-cancelled
xdotool mousemove $STRIP_OTHER_X $STRIP_Y sleep 0.3 click 1
sleep 1
xdotool mousemove $STRIP_RAW_X $STRIP_Y sleep 0.3 click 1
check "the raw picture develops again" '[ "$(named)" -ge 2 ]' 20
check "and its progress window goes when it is developed" '[ "$(named)" -eq 1 ]' 120
sleep 1
shot raw-developed
click_in "$frame" 24 34
check "the launcher comes back" 'mapped "$launcher"' 10
click_in "$launcher" 751 548
check "the program has ended again" '! kill -0 $PROGRAM_PID 2>/dev/null' 20

say "$fails failed"
[ $fails -eq 0 ]
